#include "display/browser/keys.h"

#include <array>
#include <optional>

#include "text/cp866.h"

namespace wirebox {
namespace {

struct Named {
    std::string_view name;
    Key key;
};

// By KeyboardEvent.key, so that the keypad's arrows follow Num Lock as the host sets it.
constexpr std::array<Named, 26> named_keys = {{
    {"ArrowUp", Key::up},
    {"ArrowDown", Key::down},
    {"ArrowLeft", Key::left},
    {"ArrowRight", Key::right},
    {"Home", Key::home},
    {"End", Key::end},
    {"PageUp", Key::page_up},
    {"PageDown", Key::page_down},
    {"Insert", Key::insert},
    {"Delete", Key::del},
    {"F1", Key::f1},
    {"F2", Key::f2},
    {"F3", Key::f3},
    {"F4", Key::f4},
    {"F5", Key::f5},
    {"F6", Key::f6},
    {"F7", Key::f7},
    {"F8", Key::f8},
    {"F9", Key::f9},
    {"F10", Key::f10},
    {"F11", Key::f11},
    {"F12", Key::f12},
    {"Enter", Key::enter},
    {"Escape", Key::escape},
    {"Backspace", Key::backspace},
    {"Tab", Key::tab},
}};

// By KeyboardEvent.code: the keys that type punctuation, by their US place.
constexpr std::array<Named, 12> punctuation_keys = {{
    {"Minus", character_key('-')},
    {"Equal", character_key('=')},
    {"BracketLeft", character_key('[')},
    {"BracketRight", character_key(']')},
    {"Backslash", character_key('\\')},
    {"Semicolon", character_key(';')},
    {"Quote", character_key('\'')},
    {"Backquote", character_key('`')},
    {"Comma", character_key(',')},
    {"Period", character_key('.')},
    {"Slash", character_key('/')},
    {"Space", character_key(' ')},
}};

// "KeyQ" -> q, "Digit1" -> 1, "Comma" -> the comma's key.
Key key_at(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return character_key(code[3]);
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return character_key(code[5]);
    }
    for (const auto& named : punctuation_keys) {
        if (code == named.name) {
            return named.key;
        }
    }
    return Key::none;
}

// With Ctrl, a Latin letter the layout puts on the key (Dvorak), else the key's US place.
Key ctrl_key_at(std::string_view code, std::string_view key) {
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
        return character_key(key[0]);
    }
    return key_at(code);
}

// The one character `key` holds, or nothing when it names a key ("Shift", "Dead", ...).
std::optional<char32_t> single_character(std::string_view key) {
    if (key.empty()) {
        return std::nullopt;
    }
    size_t at = 0;
    const char32_t ch = next_utf8(key, at);
    if (ch == invalid_utf8 || at != key.size()) {
        return std::nullopt;
    }
    return ch;
}

}  // namespace

KeyCode browser_key(std::string_view code, std::string_view key, int modifiers) {
    if ((modifiers & browser_modifier::meta) != 0) {
        return {};
    }
    const Modifiers held{.shift = (modifiers & browser_modifier::shift) != 0,
                         .ctrl = (modifiers & browser_modifier::ctrl) != 0,
                         .alt = (modifiers & browser_modifier::alt) != 0};
    for (const auto& named : named_keys) {
        if (key == named.name) {
            return pc_key_code(named.key, held);
        }
    }
    // Ctrl and Alt together are AltGr on some systems: the character it makes is the key.
    if (held.ctrl != held.alt) {
        return pc_key_code(held.ctrl ? ctrl_key_at(code, key) : key_at(code), held);
    }
    const auto ch = single_character(key);
    if (!ch) {
        return {};
    }
    const int byte = unicode_to_cp866(*ch);
    if (byte < 0) {
        return {};
    }
    return KeyCode::plain(static_cast<uint8_t>(byte));
}

}  // namespace wirebox
