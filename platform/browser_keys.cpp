#include "browser_keys.h"

#include <array>
#include <optional>

#include "cp866.h"
#include "keys.h"

namespace wirebox {
namespace {

struct Named {
    std::string_view name;
    BrowserKey key;
};

constexpr BrowserKey extended(uint8_t scan_code) {
    return BrowserKey{BrowserKey::Kind::extended, scan_code};
}
constexpr BrowserKey plain(uint8_t code) {
    return BrowserKey{BrowserKey::Kind::plain, code};
}

// By KeyboardEvent.key, so that the keypad's arrows follow Num Lock as the host sets it.
constexpr std::array<Named, 24> named_keys = {{
    {"ArrowUp", extended(scan::up)},
    {"ArrowDown", extended(scan::down)},
    {"ArrowLeft", extended(scan::left)},
    {"ArrowRight", extended(scan::right)},
    {"Home", extended(scan::home)},
    {"End", extended(scan::end)},
    {"PageUp", extended(scan::page_up)},
    {"PageDown", extended(scan::page_down)},
    {"Insert", extended(scan::insert)},
    {"Delete", extended(scan::del)},
    {"F1", extended(scan::f1)},
    {"F2", extended(scan::f2)},
    {"F3", extended(scan::f3)},
    {"F4", extended(scan::f4)},
    {"F5", extended(scan::f5)},
    {"F6", extended(scan::f6)},
    {"F7", extended(scan::f7)},
    {"F8", extended(scan::f8)},
    {"F9", extended(scan::f9)},
    {"F10", extended(scan::f10)},
    {"F11", extended(scan::f11)},
    {"F12", extended(scan::f12)},
    {"Enter", plain(13)},
    {"Escape", plain(27)},
}};

constexpr std::array<Named, 2> editing_keys = {{
    {"Backspace", plain(8)},
    {"Tab", plain(9)},
}};

// "KeyQ" -> 'Q', "Digit1" -> '1'.
std::optional<char> position_of(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return code[3];
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return code[5];
    }
    return std::nullopt;
}

// Alt with a key gives the scan code of the key's place on a US keyboard; for the digit row, the
// codes a PC keyboard gives with Alt.
BrowserKey alt_key(std::string_view code) {
    char key = 0;
    if (code == "Minus") {
        key = '-';
    } else if (code == "Equal") {
        key = '=';
    } else if (const auto place = position_of(code)) {
        key = *place;
    }
    const uint8_t scan_code = scan::alt_code(key);
    return scan_code != 0 ? extended(scan_code) : BrowserKey{};
}

// A Latin letter the layout puts on the key, else the letter at the key's US position.
BrowserKey ctrl_key(std::string_view code, std::string_view key) {
    char letter = 0;
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
        letter = static_cast<char>(key[0] & ~0x20);
    } else if (const auto place = position_of(code); place && *place >= 'A') {
        letter = *place;
    } else {
        return {};
    }
    return plain(static_cast<uint8_t>(letter - 'A' + 1));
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

BrowserKey browser_key(std::string_view code, std::string_view key, int modifiers) {
    if ((modifiers & browser_modifier::meta) != 0) {
        return {};
    }
    for (const auto& named : named_keys) {
        if (key == named.name) {
            return named.key;
        }
    }
    const bool ctrl = (modifiers & browser_modifier::ctrl) != 0;
    const bool alt = (modifiers & browser_modifier::alt) != 0;
    if (alt && !ctrl) {
        return alt_key(code);
    }
    for (const auto& named : editing_keys) {
        if (key == named.name) {
            return named.key;
        }
    }
    if (ctrl && !alt) {
        return ctrl_key(code, key);
    }
    // Ctrl and Alt together are AltGr on some systems: the character it makes is the key.
    const auto ch = single_character(key);
    if (!ch) {
        return {};
    }
    const int byte = unicode_to_cp866(*ch);
    if (byte < 0) {
        return {};
    }
    return plain(static_cast<uint8_t>(byte));
}

}  // namespace wirebox
