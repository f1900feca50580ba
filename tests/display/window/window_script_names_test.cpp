// A key script's key name types what that key gives in the window: the same press through the
// window's table and through the script's parser.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/window/keys.h"
#include "keys/key_script.h"
#include "keys/keys.h"

namespace wirebox {
namespace {

using Codes = std::vector<uint8_t>;

// Where SDL has each named key.
SDL_Scancode position_of(Key key) {
    // A linear search by key. Space is the only character key listed, because scripts give it a
    // name like the arrows and function keys.
    const struct {
        Key key;
        SDL_Scancode position;
    } places[] = {
        {Key::left, SDL_SCANCODE_LEFT},
        {Key::right, SDL_SCANCODE_RIGHT},
        {Key::up, SDL_SCANCODE_UP},
        {Key::down, SDL_SCANCODE_DOWN},
        {Key::home, SDL_SCANCODE_HOME},
        {Key::end, SDL_SCANCODE_END},
        {Key::page_up, SDL_SCANCODE_PAGEUP},
        {Key::page_down, SDL_SCANCODE_PAGEDOWN},
        {Key::insert, SDL_SCANCODE_INSERT},
        {Key::del, SDL_SCANCODE_DELETE},
        {Key::f1, SDL_SCANCODE_F1},
        {Key::f2, SDL_SCANCODE_F2},
        {Key::f3, SDL_SCANCODE_F3},
        {Key::f4, SDL_SCANCODE_F4},
        {Key::f5, SDL_SCANCODE_F5},
        {Key::f6, SDL_SCANCODE_F6},
        {Key::f7, SDL_SCANCODE_F7},
        {Key::f8, SDL_SCANCODE_F8},
        {Key::f9, SDL_SCANCODE_F9},
        {Key::f10, SDL_SCANCODE_F10},
        {Key::f11, SDL_SCANCODE_F11},
        {Key::f12, SDL_SCANCODE_F12},
        {Key::enter, SDL_SCANCODE_RETURN},
        {Key::escape, SDL_SCANCODE_ESCAPE},
        {Key::tab, SDL_SCANCODE_TAB},
        {Key::backspace, SDL_SCANCODE_BACKSPACE},
        {character_key(' '), SDL_SCANCODE_SPACE},
    };
    for (const auto& place : places) {
        if (place.key == key) {
            return place.position;
        }
    }
    // A key missing from the table ends up here, and the caller's ASSERT_NE then fails with its
    // name, so a newly named script key needs a row above.
    return SDL_SCANCODE_UNKNOWN;
}

// Turns a press into the bytes a program would read: a plain code is one byte, an extended key is
// 0 and then its value, so Left gives {0, 75}. Other kinds, such as a press that arrives as text
// or one the window keeps, give an empty list.
Codes window_codes(SDL_Scancode position, SDL_Keycode symbol, uint16_t modifiers) {
    const WindowKey key = map_key_press(position, symbol, modifiers);
    switch (key.kind) {
        case WindowKey::Kind::code:
            return {key.value};
        case WindowKey::Kind::extended:
            return {0, key.value};
        default:
            return {};
    }
}

// A token that does not parse gives an empty list too, so in the comparisons below a name the
// script refuses equals a press that gives no code.
Codes script_codes_of(const std::string& token) {
    const ParsedScript parsed = parse_key_script(token);
    return parsed.error ? Codes{} : script_codes(parsed.script);
}

// Each script prefix with the SDL modifier held for it. Only left-hand modifiers are used;
// KMOD_CTRL and KMOD_ALT cover both sides, so the mask tests below match them.
const struct {
    const char* prefix;
    uint16_t modifiers;
} modifier_cases[] = {
    {"", KMOD_NONE}, {"Shift+", KMOD_LSHIFT}, {"Ctrl+", KMOD_LCTRL}, {"Alt+", KMOD_LALT}};

TEST(ScriptNamesInTheWindow, EveryNamedKeyWithEveryModifier) {
    for (const NamedKey& named : script_key_names()) {
        const SDL_Scancode position = position_of(named.key);
        ASSERT_NE(position, SDL_SCANCODE_UNKNOWN) << named.name;
        for (const auto& [prefix, modifiers] : modifier_cases) {
            const std::string token = prefix + std::string(named.name);
            Codes window = window_codes(position, SDL_GetKeyFromScancode(position), modifiers);
            if (named.key == Key::f11) {
                // Kept for full screen with any modifier; a script still types its code.
                EXPECT_TRUE(window.empty()) << token;
                // The window gives nothing to compare with, so only the length is checked: 0 and a
                // scan code.
                EXPECT_EQ(script_codes_of(token).size(), 2u) << token;
                continue;
            }
            // Without Ctrl or Alt, space has no code in the key table because its character comes
            // separately as text, so the expected byte is filled in here. Any other named key left
            // empty here would be compared with a space and fail.
            if (window.empty() && (modifiers & (KMOD_CTRL | KMOD_ALT)) == 0 &&
                text_is_for_program(modifiers)) {
                window = {' '};  // space comes as text
            }
            if (token == "Alt+Enter") {
                // The window keeps it for full screen; the script gives the PC's code.
                EXPECT_EQ(script_codes_of(token), (Codes{0, 0x1C}));
                continue;
            }
            EXPECT_EQ(script_codes_of(token), window) << token;
        }
    }
}

TEST(ScriptNamesInTheWindow, EveryCharacterKeyWithCtrlOrAlt) {
    for (const char c : character_keys) {
        // Space is covered by name in the test above.
        if (c == ' ') {
            continue;
        }
        const std::string name(1, c);
        SDL_Scancode position = SDL_GetScancodeFromName(name.c_str());
        if (c >= 'a' && c <= 'z') {
            // SDL numbers the letter positions consecutively from A, so 'd' is SDL_SCANCODE_A + 3.
            // This replaces the lookup by name, which then matters only for digits and
            // punctuation.
            position = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        }
        ASSERT_NE(position, SDL_SCANCODE_UNKNOWN) << name;
        for (const auto& [prefix, modifiers] : modifier_cases) {
            if ((modifiers & (KMOD_CTRL | KMOD_ALT)) == 0) {
                continue;  // the character itself comes as text
            }
            // The cast works because SDL's keycode for a printable ASCII key is the character's
            // own value.
            EXPECT_EQ(script_codes_of(prefix + name),
                      window_codes(position, static_cast<SDL_Keycode>(c), modifiers))
                << prefix << name;
        }
    }
}

}  // namespace
}  // namespace wirebox
