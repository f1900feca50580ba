// Text in the built-in 8 x 8 font.
#pragma once

#include <cstdint>
#include <string_view>

#include "pixels/page.h"

namespace wirebox {

// Glyph pixels only, in `color`; the background shows through. (x, y) is the top-left corner.
void draw_text(Page& page, const ClipRect& clip, int x, int y, std::string_view text,
               uint8_t color);

}  // namespace wirebox
