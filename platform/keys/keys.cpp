/*
 * Holds the keyboard tables that the script parser and the key log share, so both agree on what
 * each key gives. pc_key_code turns a key and its modifiers into a code: cursor and function keys
 * by table, a few special keys by cases, and characters through character_code. us_key_typing goes
 * from a character to the key and Shift that type it, and key_named and key_name translate between
 * keys and script names. A result of kind none means no code, and push_key then queues nothing.
 */
#include "keys/keys.h"

#include <strings.h>

#include <iterator>

namespace wirebox {
namespace {

// The scan code each character key gives with Alt: its own place for the letter rows, and for
// the digit row (with - and =) the codes a PC keeps apart from the rows' own scan codes.
constexpr std::array<uint8_t, 128> alt_codes = [] {
    // Entries left at 0 mean that the key has no Alt code. Only unshifted characters are filled
    // in, as keys are identified by those.
    std::array<uint8_t, 128> table{};
    const auto row = [&table](std::string_view keys, uint8_t first) {
        for (const char c : keys) {
            table[static_cast<uint8_t>(c)] = first++;
        }
    };
    // Codes rise by one along a row: d is third in the row starting at 0x1E, so it gets 0x20.
    row("qwertyuiop[]", 0x10);
    row("asdfghjkl;'`", 0x1E);
    row("\\zxcvbnm,./", 0x2B);
    row("1234567890-=", 0x78);
    return table;
}();

// Ctrl with a key that is no letter: only these give a code.
struct CtrlCode {
    char key;
    KeyCode code;
};
// Ctrl+2 is the only entry sent as a 0 and a second code. Ctrl+[ gives 0x1B, the same code as Esc.
constexpr CtrlCode ctrl_codes[] = {
    {'2', KeyCode::extended(0x03)}, {'6', KeyCode::plain(0x1E)}, {'-', KeyCode::plain(0x1F)},
    {'[', KeyCode::plain(0x1B)},    {']', KeyCode::plain(0x1D)}, {'\\', KeyCode::plain(0x1C)},
};

// `key` must be an unshifted character below 0x80, since it indexes alt_codes. Alt wins over Ctrl.
// With neither held the result is none, even under Shift, and the caller has to supply the typed
// character itself.
KeyCode character_code(char key, Modifiers held) {
    if (held.alt) {
        const uint8_t scan_code = alt_codes[static_cast<uint8_t>(key)];
        return scan_code != 0 ? KeyCode::extended(scan_code) : KeyCode{};
    }
    if (held.ctrl) {
        if (key >= 'a' && key <= 'z') {
            // Letters count from 1: Ctrl+c gives 3.
            return KeyCode::plain(static_cast<uint8_t>(key - 'a' + 1));
        }
        for (const CtrlCode& entry : ctrl_codes) {
            if (entry.key == key) {
                return entry.code;
            }
        }
    }
    return {};
}

// The cursor and function keys: the programs read them without modifiers, so a modifier
// leaves them as they are.
constexpr uint8_t cursor_and_function_scans[] = {
    scan::up,      scan::down,      scan::left,   scan::right, scan::home, scan::end,
    scan::page_up, scan::page_down, scan::insert, scan::del,   scan::f1,   scan::f2,
    scan::f3,      scan::f4,        scan::f5,     scan::f6,    scan::f7,   scan::f8,
    scan::f9,      scan::f10,       scan::f11,    scan::f12,
};
// pc_key_code indexes the table by distance from Key::up. This checks the number of entries but
// not their order, so two swapped entries would still compile and exchange their codes.
static_assert(std::size(cursor_and_function_scans) ==
              static_cast<size_t>(Key::f12) - static_cast<size_t>(Key::up) + 1);

// The order shows in the parser's error message, which shortens F1 to F12 and needs them side by
// side. Space has a name because white space separates tokens and cannot be one.
constexpr NamedKey key_name_table[] = {
    {Key::left, "Left"},
    {Key::right, "Right"},
    {Key::up, "Up"},
    {Key::down, "Down"},
    {Key::home, "Home"},
    {Key::end, "End"},
    {Key::page_up, "PgUp"},
    {Key::page_down, "PgDn"},
    {Key::insert, "Ins"},
    {Key::del, "Del"},
    {Key::f1, "F1"},
    {Key::f2, "F2"},
    {Key::f3, "F3"},
    {Key::f4, "F4"},
    {Key::f5, "F5"},
    {Key::f6, "F6"},
    {Key::f7, "F7"},
    {Key::f8, "F8"},
    {Key::f9, "F9"},
    {Key::f10, "F10"},
    {Key::f11, "F11"},
    {Key::f12, "F12"},
    {Key::enter, "Enter"},
    {Key::escape, "Esc"},
    {Key::tab, "Tab"},
    {Key::backspace, "Backspace"},
    {static_cast<Key>(' '), "space"},
};

}  // namespace

std::string_view key_name(Key key) {
    for (const NamedKey& named : key_name_table) {
        if (named.key == key) {
            return named.name;
        }
    }
    return {};
}

Key key_named(std::string_view name) {
    for (const NamedKey& named : key_name_table) {
        // The lengths must match first: strncasecmp looks only at the given number of characters,
        // so "Le" would otherwise pass for Left.
        if (named.name.size() == name.size() &&
            strncasecmp(named.name.data(), name.data(), name.size()) == 0) {
            return named.key;
        }
    }
    return Key::none;
}

std::span<const NamedKey> script_key_names() {
    return key_name_table;
}

void push_key(KeyCode code, KeyQueue& keys) {
    switch (code.kind) {
        case KeyCode::Kind::plain:
            keys.push(code.value);
            break;
        case KeyCode::Kind::extended:
            // Needs two free places in the queue; with fewer, the whole key is dropped, so a 0 is
            // never left without its scan code.
            keys.push_extended(code.value);
            break;
        case KeyCode::Kind::none:
            break;
    }
}

std::optional<KeyPress> us_key_typing(char ch) {
    // The strings run in parallel: a character's position in `shifted` is the position of its key
    // in `unshifted`, as % and 5 both stand at 5. Space has no shifted partner, so it must stay
    // last.
    constexpr std::string_view unshifted = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ";
    constexpr std::string_view shifted = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
    if (unshifted.find(ch) != std::string_view::npos) {
        return KeyPress{character_key(ch), {}};
    }
    if (const size_t at = shifted.find(ch); at != std::string_view::npos) {
        return KeyPress{character_key(unshifted[at]), {.shift = true}};
    }
    return std::nullopt;
}

KeyCode pc_key_code(Key key, Modifiers held) {
    const auto named = static_cast<uint8_t>(key);
    if (key >= Key::up && key <= Key::f12) {
        return KeyCode::extended(cursor_and_function_scans[named - static_cast<uint8_t>(Key::up)]);
    }
    switch (key) {
        case Key::none:
            return {};
        case Key::enter:
            // Where several modifiers are held, Alt is tested first, then Ctrl, then Shift; the
            // special keys below follow the same order.
            return held.alt    ? KeyCode::extended(0x1C)
                   : held.ctrl ? KeyCode::plain(0x0A)
                               : KeyCode::plain(0x0D);
        case Key::escape:
            return held.alt ? KeyCode::extended(0x01) : KeyCode::plain(0x1B);
        case Key::backspace:
            return held.alt    ? KeyCode::extended(0x0E)
                   : held.ctrl ? KeyCode::plain(0x7F)
                               : KeyCode::plain(0x08);
        case Key::tab:
            // Tab is the one key here whose code Shift changes; Shift+Tab gives 0 and then 0x0F.
            return held.alt     ? KeyCode::extended(0xA5)
                   : held.ctrl  ? KeyCode::extended(0x94)
                   : held.shift ? KeyCode::extended(0x0F)
                                : KeyCode::plain(0x09);
        default:
            break;
    }
    // The remaining keys below 0x80 are characters numbered by their own ASCII value; the bound
    // keeps the lookup inside the 128 entries of alt_codes.
    return named < 0x80 ? character_code(static_cast<char>(named), held) : KeyCode{};
}

}  // namespace wirebox
