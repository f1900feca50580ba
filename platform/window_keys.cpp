#include "window_keys.h"

#include <array>
#include <span>

#include "cp866.h"
#include "keys.h"

namespace wirebox {
namespace {

struct KeyEntry {
    SDL_Scancode position;
    uint8_t value;
};

// Keys that give 0 and a scan code, with or without modifiers.
constexpr std::array extended_keys = {
    KeyEntry{SDL_SCANCODE_UP, scan::up},
    KeyEntry{SDL_SCANCODE_DOWN, scan::down},
    KeyEntry{SDL_SCANCODE_LEFT, scan::left},
    KeyEntry{SDL_SCANCODE_RIGHT, scan::right},
    KeyEntry{SDL_SCANCODE_HOME, scan::home},
    KeyEntry{SDL_SCANCODE_END, scan::end},
    KeyEntry{SDL_SCANCODE_PAGEUP, scan::page_up},
    KeyEntry{SDL_SCANCODE_PAGEDOWN, scan::page_down},
    KeyEntry{SDL_SCANCODE_INSERT, scan::insert},
    KeyEntry{SDL_SCANCODE_DELETE, scan::del},
    KeyEntry{SDL_SCANCODE_F1, 0x3B},
    KeyEntry{SDL_SCANCODE_F2, 0x3C},
    KeyEntry{SDL_SCANCODE_F3, 0x3D},
    KeyEntry{SDL_SCANCODE_F4, 0x3E},
    KeyEntry{SDL_SCANCODE_F5, 0x3F},
    KeyEntry{SDL_SCANCODE_F6, 0x40},
    KeyEntry{SDL_SCANCODE_F7, 0x41},
    KeyEntry{SDL_SCANCODE_F8, 0x42},
    KeyEntry{SDL_SCANCODE_F9, 0x43},
    KeyEntry{SDL_SCANCODE_F10, 0x44},
    KeyEntry{SDL_SCANCODE_F11, scan::f11},
    KeyEntry{SDL_SCANCODE_F12, scan::f12},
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

// Alt+letter: the scan code of the letter's place on a US keyboard, whatever the layout.
// Alt+digit: the codes a PC keyboard gives for the top row, 0x78 (Alt+1) to 0x81 (Alt+0).
constexpr std::array alt_keys = {
    KeyEntry{SDL_SCANCODE_Q, 0x10}, KeyEntry{SDL_SCANCODE_W, 0x11}, KeyEntry{SDL_SCANCODE_E, 0x12},
    KeyEntry{SDL_SCANCODE_R, 0x13}, KeyEntry{SDL_SCANCODE_T, 0x14}, KeyEntry{SDL_SCANCODE_Y, 0x15},
    KeyEntry{SDL_SCANCODE_U, 0x16}, KeyEntry{SDL_SCANCODE_I, 0x17}, KeyEntry{SDL_SCANCODE_O, 0x18},
    KeyEntry{SDL_SCANCODE_P, 0x19}, KeyEntry{SDL_SCANCODE_A, 0x1E}, KeyEntry{SDL_SCANCODE_S, 0x1F},
    KeyEntry{SDL_SCANCODE_D, 0x20}, KeyEntry{SDL_SCANCODE_F, 0x21}, KeyEntry{SDL_SCANCODE_G, 0x22},
    KeyEntry{SDL_SCANCODE_H, 0x23}, KeyEntry{SDL_SCANCODE_J, 0x24}, KeyEntry{SDL_SCANCODE_K, 0x25},
    KeyEntry{SDL_SCANCODE_L, 0x26}, KeyEntry{SDL_SCANCODE_Z, 0x2C}, KeyEntry{SDL_SCANCODE_X, 0x2D},
    KeyEntry{SDL_SCANCODE_C, 0x2E}, KeyEntry{SDL_SCANCODE_V, 0x2F}, KeyEntry{SDL_SCANCODE_B, 0x30},
    KeyEntry{SDL_SCANCODE_N, 0x31}, KeyEntry{SDL_SCANCODE_M, 0x32}, KeyEntry{SDL_SCANCODE_1, 0x78},
    KeyEntry{SDL_SCANCODE_2, 0x79}, KeyEntry{SDL_SCANCODE_3, 0x7A}, KeyEntry{SDL_SCANCODE_4, 0x7B},
    KeyEntry{SDL_SCANCODE_5, 0x7C}, KeyEntry{SDL_SCANCODE_6, 0x7D}, KeyEntry{SDL_SCANCODE_7, 0x7E},
    KeyEntry{SDL_SCANCODE_8, 0x7F}, KeyEntry{SDL_SCANCODE_9, 0x80}, KeyEntry{SDL_SCANCODE_0, 0x81},
};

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

// Decodes one UTF-8 sequence at `at`; returns 0xFFFFFFFF for a malformed one and steps past it.
char32_t next_utf8(std::string_view text, size_t& at) {
    const auto lead = static_cast<uint8_t>(text[at++]);
    int more = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1;
        ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        ch = lead & 0x07;
    } else {
        return 0xFFFFFFFF;
    }
    for (; more > 0; --more) {
        if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) {
            return 0xFFFFFFFF;
        }
        ch = (ch << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
    }
    return ch;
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
        if (const KeyEntry* key = find(alt_keys, position)) {
            return {WindowKey::Kind::extended, key->value};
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

std::string text_to_cp866(std::string_view utf8) {
    std::string bytes;
    for (size_t at = 0; at < utf8.size();) {
        const int byte = unicode_to_cp866(next_utf8(utf8, at));
        if (byte >= 0) {
            bytes.push_back(static_cast<char>(byte));
        }
    }
    return bytes;
}

}  // namespace wirebox
