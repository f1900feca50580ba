// The picture reduced to the dots of a grid of Braille cells, two dots across and four down a
// cell, so that a one-pixel line stays a line of dots however coarse the grid.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixels/page.h"
#include "screen/text_runs.h"

namespace wirebox {

// One colour (0-15) a dot, 0 where it is unlit, with fill_dot added where it is lit by a fill.
struct DotPicture {
    static constexpr uint8_t fill_dot = 0x10;

    int width = 0;
    int height = 0;
    std::vector<uint8_t> dots;

    uint8_t at(int x, int y) const { return dots[static_cast<size_t>(y) * width + x]; }
};

// The fill colour where a pixel belongs to a fill, else 0. A lit pixel does when it and the pixels
// one pattern tile (8 pixels) to the side, below or above it, and diagonally all have its colour:
// lines never form such a square unless drawn 8 pixels apart both ways. A background pixel does
// when such pixels of one colour lie within half a tile on both sides of it, across or down.
void mark_fills(const Page& shown, std::vector<uint8_t>& fill);

// Each dot covers the pixels of its share of the picture. It is lit when any of them is: in the
// brightest colour among its line pixels, else, on every other dot of every other row, in the
// brightest colour among its fill pixels, so a fill is a lighter texture than a line.
void reduce_to_dots(const Page& shown, std::span<const uint8_t> fill, DotPicture& out);

// The pixels of the characters of `runs` set to 0, where a display shows them as characters.
void erase_text(Page& shown, std::span<const TextRun> runs);

// Relative brightness of a palette colour, to choose between colours that share a dot.
int brightness(uint8_t color);

}  // namespace wirebox
