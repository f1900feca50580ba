// The page's keyboard events as the key codes getch gives: KeyboardEvent.key names the key as the
// user's layout has it, KeyboardEvent.code its position on a US keyboard.
#pragma once

#include <cstdint>
#include <string_view>

namespace wirebox {

namespace browser_modifier {
inline constexpr int ctrl = 1;
inline constexpr int alt = 2;
inline constexpr int meta = 4;
}  // namespace browser_modifier

struct BrowserKey {
    enum class Kind { none, plain, extended };
    Kind kind = Kind::none;
    uint8_t code = 0;  // the code itself, or for an extended key the scan code after the 0

    bool operator==(const BrowserKey&) const = default;
};

// `modifiers` is a set of browser_modifier bits. Keys that give no code (Shift alone, dead keys,
// characters code page 866 lacks, anything with Meta) are left to the browser.
BrowserKey browser_key(std::string_view code, std::string_view key, int modifiers);

}  // namespace wirebox
