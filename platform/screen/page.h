// Plain pixel memory: one display page of colour indices, and the rectangle drawing may touch.
#pragma once

#include <array>
#include <cstdint>

namespace wirebox {

inline constexpr int screen_width_px = 640;
inline constexpr int screen_height_px = 350;

// One byte per pixel, row after row. A byte keeps the colour value as drawn (16 stays 16);
// the display shows its low four bits.
using Page = std::array<uint8_t, screen_width_px * screen_height_px>;

inline uint8_t& pixel(Page& page, int x, int y) {
    return page[y * screen_width_px + x];
}
inline uint8_t pixel(const Page& page, int x, int y) {
    return page[y * screen_width_px + x];
}

// Inclusive screen-pixel bounds; drawing never reaches outside them.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = screen_width_px - 1;
    int bottom = screen_height_px - 1;

    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

}  // namespace wirebox
