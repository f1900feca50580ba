// Drawing into a page: knows nothing about displays, viewports or current colours.
#pragma once

#include <cstdint>

#include "pixels/page.h"

namespace wirebox {

// A straight line from (x1, y1) to (x2, y2), both end points lit. Only pixels inside `clip` are
// written, and exactly those of the unclipped line: clipping never moves a pixel. The work done
// is bounded by the part inside `clip`.
void draw_line(Page& page, const ClipRect& clip, int x1, int y1, int x2, int y2, uint8_t color);

void fill_rect(Page& page, const ClipRect& rect, uint8_t color);

}  // namespace wirebox
