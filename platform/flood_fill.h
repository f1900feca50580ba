// Filling the region around a seed point with a fill pattern.
#pragma once

#include <cstdint>

#include "page.h"
#include "screen.h"

namespace wirebox {

inline constexpr int16_t last_fill_pattern = 3;

// Fills the 4-connected region around (x, y) that is bounded by pixels of `border`, inside
// `clip` only, with `style`. Returns false when the work space ran out and nothing was filled.
bool flood_fill(Page& page, const ClipRect& clip, int x, int y, uint8_t border,
                const FillStyle& style);

}  // namespace wirebox
