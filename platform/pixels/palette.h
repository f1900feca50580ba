// The standard 16-colour palette, as 0xRRGGBB. The display shows the low four bits of a value.
#pragma once

#include <array>
#include <cstdint>

namespace wirebox {

inline constexpr std::array<uint32_t, 16> palette_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr uint8_t shown_color(uint8_t stored) {
    return stored & 0x0F;
}

}  // namespace wirebox
