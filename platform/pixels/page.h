// Plain pixel memory: one display page of colour indices, and the rectangle drawing may touch.
#pragma once

#include <algorithm>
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

// Inclusive screen-pixel bounds of what changed; empty when nothing did.
struct PageArea {
    int left = screen_width_px;
    int top = screen_height_px;
    int right = -1;
    int bottom = -1;

    static constexpr PageArea whole() { return {0, 0, screen_width_px - 1, screen_height_px - 1}; }
    // The box of two corners, cut to `clip`.
    static PageArea between(int x1, int y1, int x2, int y2, const ClipRect& clip) {
        return {std::max(std::min(x1, x2), clip.left), std::max(std::min(y1, y2), clip.top),
                std::min(std::max(x1, x2), clip.right), std::min(std::max(y1, y2), clip.bottom)};
    }
    static PageArea of(const ClipRect& clip) {
        return {clip.left, clip.top, clip.right, clip.bottom};
    }

    bool empty() const { return right < left || bottom < top; }
    void add(const PageArea& other) {
        if (other.empty()) {
            return;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    friend bool operator==(const PageArea&, const PageArea&) = default;
};

// The bounds of the pixels that differ between `a` and `b`, looked for only within `area`.
PageArea differing_area(const Page& a, const Page& b, const PageArea& area);

}  // namespace wirebox
