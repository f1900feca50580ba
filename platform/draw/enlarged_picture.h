// The enlarged picture: the 640 x 350 screen at the 4:3 shape the window shows, 1400 x 1050, made
// only of whole-pixel repeats so that every line stays as sharp as on the screen and no colour
// is mixed. Every row is repeated 3 times; of every 16 columns, 13 are repeated twice and 3 three
// times, spread evenly (35 output columns per 16).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pixels/page.h"

namespace wirebox {

inline constexpr int enlarged_width_px = 1400;
inline constexpr int enlarged_height_px = 1050;
inline constexpr int enlarged_row_repeat = enlarged_height_px / screen_height_px;

// The first output column of every input column, and the width of the picture at the end:
// column x covers [starts[x], starts[x + 1]).
const std::array<uint16_t, screen_width_px + 1>& enlarged_column_starts();

// A rectangle of screen pixels, half-open.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = screen_width_px;
    int bottom = screen_height_px;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// The smallest box holding every pixel that differs; empty when none does.
PixelBox changed_box(const Page& before, const Page& after);

// An indexed picture of any size, colours 0-15, row after row.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// `box` of `page`, enlarged, in the low four bits the screen shows. Its place in the enlarged
// picture is enlarged_box(box).
void enlarge(const Page& page, PixelBox box, IndexedPicture& out);
// `box` of `page` as it is, low four bits.
void copy_raw(const Page& page, PixelBox box, IndexedPicture& out);
PixelBox enlarged_box(PixelBox box);

}  // namespace wirebox
