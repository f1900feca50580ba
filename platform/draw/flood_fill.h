// Filling the region around a seed point with a fill pattern.
#pragma once

#include <cstdint>

#include "draw/fill_patterns.h"
#include "pixels/page.h"

namespace wirebox {

// Fills the region around (x, y): the pixels reachable from it through horizontally or vertically
// adjacent pixels that lie inside `clip` and are not of the colour `border`. Every pixel of the
// region takes the colour of `style` at its position, whatever colour it had. A seed outside
// `clip` or on a border pixel fills nothing. Colours compare as the display shows them (low four
// bits). Returns false, having filled nothing, only when the work space cannot be had; it is
// bounded by the size of `clip`.
bool flood_fill(Page& page, const ClipRect& clip, int x, int y, uint8_t border,
                const FillStyle& style);

}  // namespace wirebox
