// Scan codes that extended keys deliver after their leading 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wirebox::scan {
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

namespace detail {
inline constexpr std::array<uint8_t, 128> alt_codes = [] {
    std::array<uint8_t, 128> table{};
    const auto row = [&table](std::string_view keys, uint8_t first) {
        for (const char c : keys) {
            table[static_cast<uint8_t>(c)] = first++;
        }
    };
    row("qwertyuiop[]", 0x10);
    row("QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", 0x1E);
    row("ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", 0x2B);
    row("|ZXCVBNM<>?", 0x2B);
    row("1234567890-=", 0x78);
    row("!@#$%^&*()_+", 0x78);
    return table;
}();
}  // namespace detail

// What Alt gives after its 0 with the key that types `ch` on a US keyboard, shifted or not: the
// key's scan code for the letter rows, and for the digit row the codes a PC keyboard gives with
// Alt (Alt+1 is 0x78). 0 when the key has no Alt form.
constexpr uint8_t alt_code(char ch) {
    const auto byte = static_cast<uint8_t>(ch);
    return byte < detail::alt_codes.size() ? detail::alt_codes[byte] : 0;
}
}  // namespace wirebox::scan
