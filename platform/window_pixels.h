// The window's picture as 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "page.h"

namespace wirebox {

// Writes `composed` (colours 0-15) as 0xAARRGGBB pixels of the standard palette, opaque, with
// rows `pitch_px` pixels apart in `out`.
void page_to_argb8888(const Page& composed, uint32_t* out, size_t pitch_px);

}  // namespace wirebox
