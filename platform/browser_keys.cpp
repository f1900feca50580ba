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
    {"F2", extended(scan::f1 + 1)},
    {"F3", extended(scan::f1 + 2)},
    {"F4", extended(scan::f1 + 3)},
    {"F5", extended(scan::f1 + 4)},
    {"F6", extended(scan::f1 + 5)},
    {"F7", extended(scan::f1 + 6)},
    {"F8", extended(scan::f1 + 7)},
    {"F9", extended(scan::f1 + 8)},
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

// Alt with a key gives the scan code of the key's place on a US keyboard; for the digit row, the
// codes a PC BIOS gives for Alt with them.
constexpr std::string_view letter_rows = "QWERTYUIOPASDFGHJKLZXCVBNM";
constexpr std::array<uint8_t, 26> letter_row_scan_codes = {
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32,
};
constexpr std::string_view digit_row = "1234567890";
constexpr uint8_t alt_digit_one = 0x78;
constexpr uint8_t alt_minus = 0x82;
constexpr uint8_t alt_equals = 0x83;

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

BrowserKey alt_key(std::string_view code) {
    if (code == "Minus") {
        return extended(alt_minus);
    }
    if (code == "Equal") {
        return extended(alt_equals);
    }
    const auto place = position_of(code);
    if (!place) {
        return {};
    }
    if (const auto letter = letter_rows.find(*place); letter != std::string_view::npos) {
        return extended(letter_row_scan_codes[letter]);
    }
    return extended(static_cast<uint8_t>(alt_digit_one + digit_row.find(*place)));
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
    const auto lead = static_cast<unsigned char>(key[0]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    if (length == 0 || key.size() != length) {
        return std::nullopt;
    }
    char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(key[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        ch = (ch << 6) | (next & 0x3F);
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
