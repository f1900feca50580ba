// What a key press in the window means: a key code for the program, a window-level action, or
// nothing. Pure tables over SDL's key names, testable without a window.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace wirebox {

struct WindowKey {
    enum class Kind : uint8_t {
        none,                // not a key for the program (its character comes as text, if any)
        code,                // one key code in `value`
        extended,            // 0, then the scan code in `value`
        toggle_full_screen,  // Alt+Enter, F11
        save_picture,        // PrintScreen
        toggle_recording,    // Ctrl+PrintScreen
    };
    Kind kind = Kind::none;
    uint8_t value = 0;

    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// `position` is the key's place on the keyboard (a US name whatever the layout), `symbol` what
// the layout makes of it, `modifiers` SDL's modifier state as the key went down.
WindowKey map_key_press(SDL_Scancode position, SDL_Keycode symbol, uint16_t modifiers);

// Text typed with Ctrl or Alt held is not for the program: the key press already gave its code.
bool text_is_for_program(uint16_t modifiers);

}  // namespace wirebox
