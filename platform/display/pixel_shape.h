// The shape of the picture's pixels: read by the window, and checked with the other settings before
// any display opens, in every build.
#pragma once

#include <optional>

namespace wirebox {

enum class PixelAspect {
    four_by_three,  // the picture fills a 4:3 rectangle: each pixel 1 wide and 480/350 tall
    square,         // square pixels at the largest whole scale
};

// WIREBOX_ASPECT: "square" in any case, or unset or empty for 4:3; nothing for any other value.
std::optional<PixelAspect> pixel_aspect_from(const char* setting);

}  // namespace wirebox
