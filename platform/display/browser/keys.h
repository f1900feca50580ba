// The page's keyboard events as the key codes getch gives: KeyboardEvent.key names the key as the
// user's layout has it, KeyboardEvent.code its position on a US keyboard.
#pragma once

#include <string_view>

#include "keys/keys.h"

namespace wirebox {

namespace browser_modifier {
inline constexpr int ctrl = 1;
inline constexpr int alt = 2;
inline constexpr int meta = 4;
inline constexpr int shift = 8;
}  // namespace browser_modifier

// `modifiers` is a set of browser_modifier bits. Keys that give no code (Shift alone, dead keys,
// characters code page 866 lacks, anything with Meta) are left to the browser.
KeyCode browser_key(std::string_view code, std::string_view key, int modifiers);

}  // namespace wirebox
