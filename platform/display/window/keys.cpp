/*
 * Turns a key press into a window action or a PC key code, without calling SDL or keeping state. A
 * press is checked for full-screen and capture keys first; what remains is resolved to a `Key`
 * from its place, the layout's symbol and the modifiers, and `pc_key_code` then gives the code for
 * that key with Shift, Ctrl and Alt. Typed characters arrive separately as text events, which the
 * last function filters by modifiers, so the two paths have to agree on who delivers a key.
 */
#include "display/window/keys.h"

#include <array>
#include <span>

#include "keys/keys.h"

namespace wirebox {
namespace {

// Ties a physical key to the key the programs know; several places may share one `Key`, as both
// Enter keys do.
struct Place {
    SDL_Scancode position;
    Key key;
};

constexpr Key at(char ch) {
    return character_key(ch);
}

// Keys that are not letters or digits, by their place.
constexpr std::array other_keys = {
    Place{SDL_SCANCODE_UP, Key::up},           Place{SDL_SCANCODE_DOWN, Key::down},
    Place{SDL_SCANCODE_LEFT, Key::left},       Place{SDL_SCANCODE_RIGHT, Key::right},
    Place{SDL_SCANCODE_HOME, Key::home},       Place{SDL_SCANCODE_END, Key::end},
    Place{SDL_SCANCODE_PAGEUP, Key::page_up},  Place{SDL_SCANCODE_PAGEDOWN, Key::page_down},
    Place{SDL_SCANCODE_INSERT, Key::insert},   Place{SDL_SCANCODE_DELETE, Key::del},
    Place{SDL_SCANCODE_F1, Key::f1},           Place{SDL_SCANCODE_F2, Key::f2},
    Place{SDL_SCANCODE_F3, Key::f3},           Place{SDL_SCANCODE_F4, Key::f4},
    Place{SDL_SCANCODE_F5, Key::f5},           Place{SDL_SCANCODE_F6, Key::f6},
    Place{SDL_SCANCODE_F7, Key::f7},           Place{SDL_SCANCODE_F8, Key::f8},
    Place{SDL_SCANCODE_F9, Key::f9},           Place{SDL_SCANCODE_F10, Key::f10},
    Place{SDL_SCANCODE_F11, Key::f11},         Place{SDL_SCANCODE_F12, Key::f12},
    Place{SDL_SCANCODE_RETURN, Key::enter},    Place{SDL_SCANCODE_KP_ENTER, Key::enter},
    Place{SDL_SCANCODE_ESCAPE, Key::escape},   Place{SDL_SCANCODE_BACKSPACE, Key::backspace},
    Place{SDL_SCANCODE_TAB, Key::tab},         Place{SDL_SCANCODE_MINUS, at('-')},
    Place{SDL_SCANCODE_EQUALS, at('=')},       Place{SDL_SCANCODE_LEFTBRACKET, at('[')},
    Place{SDL_SCANCODE_RIGHTBRACKET, at(']')}, Place{SDL_SCANCODE_BACKSLASH, at('\\')},
    Place{SDL_SCANCODE_SEMICOLON, at(';')},    Place{SDL_SCANCODE_APOSTROPHE, at('\'')},
    Place{SDL_SCANCODE_GRAVE, at('`')},        Place{SDL_SCANCODE_COMMA, at(',')},
    Place{SDL_SCANCODE_PERIOD, at('.')},       Place{SDL_SCANCODE_SLASH, at('/')},
    Place{SDL_SCANCODE_SPACE, at(' ')},
};

// The keypad is a second set of cursor keys while Num Lock is off; with it on, its digits come
// as text.
constexpr std::array keypad_cursor_keys = {
    Place{SDL_SCANCODE_KP_8, Key::up},      Place{SDL_SCANCODE_KP_2, Key::down},
    Place{SDL_SCANCODE_KP_4, Key::left},    Place{SDL_SCANCODE_KP_6, Key::right},
    Place{SDL_SCANCODE_KP_7, Key::home},    Place{SDL_SCANCODE_KP_1, Key::end},
    Place{SDL_SCANCODE_KP_9, Key::page_up}, Place{SDL_SCANCODE_KP_3, Key::page_down},
    Place{SDL_SCANCODE_KP_0, Key::insert},  Place{SDL_SCANCODE_KP_PERIOD, Key::del},
};

// The first match wins. `Key::none` means the place is not in the table, which lets `key_at` go on
// from the keypad table to the general one.
Key find(std::span<const Place> table, SDL_Scancode position) {
    for (const Place& entry : table) {
        if (entry.position == position) {
            return entry.key;
        }
    }
    return Key::none;
}

bool is_enter(SDL_Scancode position) {
    return position == SDL_SCANCODE_RETURN || position == SDL_SCANCODE_KP_ENTER;
}

// The key at `position`. With Ctrl a letter is the layout's where it is a Latin one (Ctrl+A on
// AZERTY is the key that types a), else the letter of the key's US place.
Key key_at(SDL_Scancode position, SDL_Keycode symbol, bool ctrl, uint16_t modifiers) {
    // On a Cyrillic layout the symbol lies outside a to z, so the test fails and the place
    // decides: Ctrl with the key at US C still gives c.
    if (ctrl && symbol >= SDLK_a && symbol <= SDLK_z) {
        return character_key(static_cast<char>(symbol));
    }
    // SDL numbers the letter places in alphabetical order, so the distance from A is the letter's
    // index: C is 2 past A and gives 'c'.
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) {
        return character_key(static_cast<char>('a' + (position - SDL_SCANCODE_A)));
    }
    // SDL puts 0 after 9 in its scancodes, not before 1, so the same arithmetic covers only 1 to 9
    // and zero needs its own case.
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9) {
        return character_key(static_cast<char>('1' + (position - SDL_SCANCODE_1)));
    }
    if (position == SDL_SCANCODE_0) {
        return character_key('0');
    }
    // This comes before the general table. With Num Lock on, the keypad digits and period are in
    // neither lookup and end as `Key::none`, while keypad Enter is found either way.
    if ((modifiers & KMOD_NUM) == 0) {
        if (const Key key = find(keypad_cursor_keys, position); key != Key::none) {
            return key;
        }
    }
    return find(other_keys, position);
}

}  // namespace

WindowKey map_key_press(SDL_Scancode position, SDL_Keycode symbol, uint16_t modifiers) {
    const Modifiers held{.shift = (modifiers & KMOD_SHIFT) != 0,
                         .ctrl = (modifiers & KMOD_CTRL) != 0,
                         .alt = (modifiers & KMOD_ALT) != 0};
    // F11 with any modifier: the full-screen key of most programs, so it never becomes a step.
    if ((held.alt && is_enter(position)) || position == SDL_SCANCODE_F11) {
        return {WindowKey::Kind::toggle_full_screen};
    }
    // Ctrl alone decides here: Shift or Alt with PrintScreen still saves a picture.
    if (position == SDL_SCANCODE_PRINTSCREEN) {
        return {held.ctrl ? WindowKey::Kind::toggle_recording : WindowKey::Kind::save_picture};
    }
    const KeyCode code = pc_key_code(key_at(position, symbol, held.ctrl, modifiers), held);
    switch (code.kind) {
        case KeyCode::Kind::plain:
            return {WindowKey::Kind::code, code.value};
        case KeyCode::Kind::extended:
            return {WindowKey::Kind::extended, code.value};
        case KeyCode::Kind::none:
            break;
    }
    return {};
}

// Both masks cover the left and right keys. Shift and Num Lock do not hold text back, so capitals
// and keypad digits get through.
bool text_is_for_program(uint16_t modifiers) {
    return (modifiers & (KMOD_CTRL | KMOD_ALT)) == 0;
}

}  // namespace wirebox
