// The PC keyboard's rules, stated once: which codes getch gives for a key and the modifiers held.
// Each back end only says which key its host reported; this table says what that key gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "keys/key_queue.h"

namespace wirebox {

namespace scan {
inline constexpr uint8_t alt_d = 0x20;
inline constexpr uint8_t f1 = 0x3B;
inline constexpr uint8_t f2 = 0x3C;
inline constexpr uint8_t f3 = 0x3D;
inline constexpr uint8_t f4 = 0x3E;
inline constexpr uint8_t f5 = 0x3F;
inline constexpr uint8_t f6 = 0x40;
inline constexpr uint8_t f7 = 0x41;
inline constexpr uint8_t f8 = 0x42;
inline constexpr uint8_t f9 = 0x43;
inline constexpr uint8_t f10 = 0x44;
inline constexpr uint8_t home = 0x47;
inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t page_up = 0x49;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t end = 0x4F;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t page_down = 0x51;
inline constexpr uint8_t insert = 0x52;
inline constexpr uint8_t del = 0x53;
inline constexpr uint8_t f11 = 0x85;
inline constexpr uint8_t f12 = 0x86;
}  // namespace scan

// What one key press gives getch: nothing, one code, or 0 and then a scan code.
struct KeyCode {
    enum class Kind : uint8_t { none, plain, extended };
    Kind kind = Kind::none;
    uint8_t value = 0;

    static constexpr KeyCode plain(uint8_t code) { return {Kind::plain, code}; }
    static constexpr KeyCode extended(uint8_t scan_code) { return {Kind::extended, scan_code}; }
    friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

void push_key(KeyCode code, KeyQueue& keys);

// A key by its place on a US keyboard. A key that types a character is named by the character
// it types unshifted ('a', '1', '-', ','); use character_key to make one.
enum class Key : uint8_t {
    none = 0,
    enter = 0x80,
    escape,
    backspace,
    tab,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

// The characters that name keys: letters, digits, the punctuation keys and space.
inline constexpr std::string_view character_keys =
    "abcdefghijklmnopqrstuvwxyz0123456789-=[]\\;'`,./ ";

// The key that types `ch` unshifted (a capital letter names its key too); Key::none for others.
constexpr Key character_key(char ch) {
    if (ch >= 'A' && ch <= 'Z') {
        ch = static_cast<char>(ch - 'A' + 'a');
    }
    return character_keys.find(ch) != std::string_view::npos ? static_cast<Key>(ch) : Key::none;
}

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct KeyPress {
    Key key = Key::none;
    Modifiers held{};
};

// The name of a key that types no character, or of space, as key scripts and docs/keys.md write
// it ("Left", "PgUp", "F11", "Enter", "space"); empty for the other character keys.
std::string_view key_name(Key key);
// The key with that name, in any case; Key::none when no key is called that.
Key key_named(std::string_view name);
struct NamedKey {
    Key key;
    std::string_view name;
};
// Every named key, in the order docs/keys.md lists them.
std::span<const NamedKey> script_key_names();

// The key and Shift that type the ASCII character `ch` on a US keyboard.
std::optional<KeyPress> us_key_typing(char ch);

// What a PC keyboard gives for the key with the modifiers held. Kind::none for a key that types
// a character without Ctrl or Alt: that character, as the host's layout makes it, is the code.
KeyCode pc_key_code(Key key, Modifiers held);

}  // namespace wirebox
