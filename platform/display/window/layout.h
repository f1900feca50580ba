// Where the 640 x 350 picture goes in the window, and how large the window starts.
#pragma once

#include "display/pixel_shape.h"

namespace wirebox {

struct PixelSize {
    int width_px = 0;
    int height_px = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest whole multiple of the picture's 1x size that fits 90 % of the desktop, at least 1x.
// The 1x size is 640 x 480 at 4:3 and 640 x 350 with square pixels.
PixelSize default_window_size(PixelSize desktop, PixelAspect aspect);
PixelSize minimum_window_size(PixelAspect aspect);

struct PictureLayout {
    // Where the picture is drawn in the window's output; the rest is black.
    PixelRect shown;
    // The picture is first enlarged by these whole numbers with nearest sampling, then brought
    // to `shown` with linear filtering, so that pixel edges stay sharp at any size.
    int scale_x = 1;
    int scale_y = 1;
    // True when the whole-number enlargement already is `shown`, so no filtering is needed.
    bool exact = false;
};

PictureLayout layout_picture(PixelSize output, PixelAspect aspect);

}  // namespace wirebox
