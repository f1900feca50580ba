// Bitmap fonts indexed by code page 866 byte, one byte a row, most significant bit leftmost.
// Generated at build time from the console fonts of the host's font package.
#pragma once

#include <array>
#include <cstdint>

namespace wirebox {

extern const std::array<std::array<uint8_t, 8>, 256> font8x8;
extern const std::array<std::array<uint8_t, 14>, 256> font8x14;

}  // namespace wirebox
