#include "window_keys.h"

#include <array>
#include <span>

#include "keys.h"

namespace wirebox {
namespace {

struct KeyEntry {
    SDL_Scancode position;
    uint8_t value;
};

// Keys that give 0 and a scan code, with or without modifiers.
constexpr std::array extended_keys = {
    KeyEntry{SDL_SCANCODE_UP, scan::up},          KeyEntry{SDL_SCANCODE_DOWN, scan::down},
    KeyEntry{SDL_SCANCODE_LEFT, scan::left},      KeyEntry{SDL_SCANCODE_RIGHT, scan::right},
    KeyEntry{SDL_SCANCODE_HOME, scan::home},      KeyEntry{SDL_SCANCODE_END, scan::end},
    KeyEntry{SDL_SCANCODE_PAGEUP, scan::page_up}, KeyEntry{SDL_SCANCODE_PAGEDOWN, scan::page_down},
    KeyEntry{SDL_SCANCODE_INSERT, scan::insert},  KeyEntry{SDL_SCANCODE_DELETE, scan::del},
    KeyEntry{SDL_SCANCODE_F1, scan::f1},          KeyEntry{SDL_SCANCODE_F2, scan::f2},
    KeyEntry{SDL_SCANCODE_F3, scan::f3},          KeyEntry{SDL_SCANCODE_F4, scan::f4},
    KeyEntry{SDL_SCANCODE_F5, scan::f5},          KeyEntry{SDL_SCANCODE_F6, scan::f6},
    KeyEntry{SDL_SCANCODE_F7, scan::f7},          KeyEntry{SDL_SCANCODE_F8, scan::f8},
    KeyEntry{SDL_SCANCODE_F9, scan::f9},          KeyEntry{SDL_SCANCODE_F10, scan::f10},
    KeyEntry{SDL_SCANCODE_F11, scan::f11},        KeyEntry{SDL_SCANCODE_F12, scan::f12},
};

// The keypad is a second set of cursor keys while Num Lock is off; with it on, its digits come
// as text.
constexpr std::array keypad_cursor_keys = {
    KeyEntry{SDL_SCANCODE_KP_8, scan::up},      KeyEntry{SDL_SCANCODE_KP_2, scan::down},
    KeyEntry{SDL_SCANCODE_KP_4, scan::left},    KeyEntry{SDL_SCANCODE_KP_6, scan::right},
    KeyEntry{SDL_SCANCODE_KP_7, scan::home},    KeyEntry{SDL_SCANCODE_KP_1, scan::end},
    KeyEntry{SDL_SCANCODE_KP_9, scan::page_up}, KeyEntry{SDL_SCANCODE_KP_3, scan::page_down},
    KeyEntry{SDL_SCANCODE_KP_0, scan::insert},  KeyEntry{SDL_SCANCODE_KP_PERIOD, scan::del},
};

// The character a letter or digit key types on a US keyboard, for its Alt form; 0 for other keys.
char us_letter_or_digit(SDL_Scancode position) {
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) {
        return static_cast<char>('a' + (position - SDL_SCANCODE_A));
    }
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9) {
        return static_cast<char>('1' + (position - SDL_SCANCODE_1));
    }
    return position == SDL_SCANCODE_0 ? '0' : 0;
}

// Keys whose code is a control character, which SDL's text input never delivers.
constexpr std::array control_keys = {
    KeyEntry{SDL_SCANCODE_RETURN, 13}, KeyEntry{SDL_SCANCODE_KP_ENTER, 13},
    KeyEntry{SDL_SCANCODE_ESCAPE, 27}, KeyEntry{SDL_SCANCODE_BACKSPACE, 8},
    KeyEntry{SDL_SCANCODE_TAB, 9},
};

const KeyEntry* find(std::span<const KeyEntry> table, SDL_Scancode position) {
    for (const KeyEntry& entry : table) {
        if (entry.position == position) {
            return &entry;
        }
    }
    return nullptr;
}

bool is_enter(SDL_Scancode position) {
    return position == SDL_SCANCODE_RETURN || position == SDL_SCANCODE_KP_ENTER;
}

// Ctrl+letter: the layout's letter where it is a Latin one, else the letter of the key's US place.
int control_letter(SDL_Scancode position, SDL_Keycode symbol) {
    if (symbol >= SDLK_a && symbol <= SDLK_z) {
        return symbol - SDLK_a + 1;
    }
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) {
        return position - SDL_SCANCODE_A + 1;
    }
    return 0;
}

}  // namespace

WindowKey map_key_press(SDL_Scancode position, SDL_Keycode symbol, uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    if (alt && is_enter(position)) {
        return {WindowKey::Kind::toggle_full_screen};
    }
    if (position == SDL_SCANCODE_PRINTSCREEN) {
        return {WindowKey::Kind::save_picture};
    }
    if (const KeyEntry* key = find(extended_keys, position)) {
        return {WindowKey::Kind::extended, key->value};
    }
    if ((modifiers & KMOD_NUM) == 0) {
        if (const KeyEntry* key = find(keypad_cursor_keys, position)) {
            return {WindowKey::Kind::extended, key->value};
        }
    }
    if (alt) {
        // Letters by their place on a US keyboard; digits as a PC keyboard gives them with Alt.
        if (const char key = us_letter_or_digit(position)) {
            return {WindowKey::Kind::extended, scan::alt_code(key)};
        }
    }
    if (ctrl) {
        if (const int code = control_letter(position, symbol)) {
            return {WindowKey::Kind::code, static_cast<uint8_t>(code)};
        }
    }
    if (const KeyEntry* key = find(control_keys, position)) {
        return {WindowKey::Kind::code, key->value};
    }
    return {};
}

bool text_is_for_program(uint16_t modifiers) {
    return (modifiers & (KMOD_CTRL | KMOD_ALT)) == 0;
}

}  // namespace wirebox
