// Scan codes that extended keys deliver after their leading 0.
#pragma once

#include <cstdint>

namespace wirebox::scan {
inline constexpr uint8_t alt_d = 0x20;
inline constexpr uint8_t f1 = 0x3B;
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
}  // namespace wirebox::scan
