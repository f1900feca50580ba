// The shape of the picture's pixels in the window and the terminal (WIREBOX_ASPECT).
#pragma once

namespace wirebox {

enum class PixelAspect {
    four_by_three,  // the picture fills a 4:3 rectangle: each pixel 1 wide and 480/350 tall
    square,         // square pixels at the largest whole scale
};

}  // namespace wirebox
