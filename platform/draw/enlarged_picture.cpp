/*
 * Finds which part of a page changed and turns a box of it into an indexed picture, either
 * enlarged or pixel for pixel. One table of output column starts, built on first use, gives both
 * the position of an enlarged box and the width of each repeated pixel, so separately enlarged
 * boxes meet without gaps.
 */
#include "draw/enlarged_picture.h"

#include <algorithm>
#include <cstring>

namespace wirebox {

const std::array<uint16_t, screen_width_px + 1>& enlarged_column_starts() {
    // Bresenham's spread: column x starts at floor(x * 35 / 16), so the wide columns fall evenly.
    static const auto starts = [] {
        std::array<uint16_t, screen_width_px + 1> out{};
        for (int x = 0; x <= screen_width_px; ++x) {
            // Columns 0 to 6 start at 0, 2, 4, 6, 8, 10 and 13, so column 5 is three wide; the
            // extra last entry is 1400, the right end of column 639.
            out[x] = static_cast<uint16_t>(x * enlarged_width_px / screen_width_px);
        }
        return out;
    }();
    return starts;
}

PixelBox changed_box(const Page& before, const Page& after) {
    // Starts inside out, so the first differing row sets every edge and identical pages leave it
    // empty.
    PixelBox box{screen_width_px, screen_height_px, 0, 0};
    for (int y = 0; y < screen_height_px; ++y) {
        const uint8_t* a = &before[static_cast<size_t>(y) * screen_width_px];
        const uint8_t* b = &after[static_cast<size_t>(y) * screen_width_px];
        if (std::memcmp(a, b, screen_width_px) == 0) {
            continue;
        }
        int left = 0;
        // Needs no bound: memcmp has just shown that the row differs somewhere, which also stops
        // the scan from the right.
        while (a[left] == b[left]) {
            ++left;
        }
        int right = screen_width_px;
        while (a[right - 1] == b[right - 1]) {
            --right;
        }
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
        box.left = std::min(box.left, left);
        box.right = std::max(box.right, right);
    }
    return box.empty() ? PixelBox{0, 0, 0, 0} : box;
}

PixelBox enlarged_box(PixelBox box) {
    const auto& starts = enlarged_column_starts();
    return PixelBox{starts[box.left], box.top * enlarged_row_repeat, starts[box.right],
                    box.bottom * enlarged_row_repeat};
}

void enlarge(const Page& page, PixelBox box, IndexedPicture& out) {
    const auto& starts = enlarged_column_starts();
    const PixelBox big = enlarged_box(box);
    out.width = big.width();
    out.height = big.height();
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    uint8_t* row = out.pixels.data();
    for (int y = box.top; y < box.bottom; ++y) {
        const uint8_t* in = &page[static_cast<size_t>(y) * screen_width_px];
        uint8_t* o = row;
        for (int x = box.left; x < box.right; ++x) {
            const uint8_t colour = in[x] & 0x0F;
            for (int n = starts[x + 1] - starts[x]; n > 0; --n) {
                *o++ = colour;
            }
        }
        // The first output row is built pixel by pixel, and the other two are copies of it.
        for (int copy = 1; copy < enlarged_row_repeat; ++copy) {
            std::memcpy(row + static_cast<size_t>(copy) * out.width, row, out.width);
        }
        row += static_cast<size_t>(out.width) * enlarged_row_repeat;
    }
}

void copy_raw(const Page& page, PixelBox box, IndexedPicture& out) {
    out.width = box.width();
    out.height = box.height();
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    uint8_t* o = out.pixels.data();
    for (int y = box.top; y < box.bottom; ++y) {
        const uint8_t* in = &page[static_cast<size_t>(y) * screen_width_px + box.left];
        for (int x = 0; x < out.width; ++x) {
            *o++ = in[x] & 0x0F;
        }
    }
}

}  // namespace wirebox
