// Where in the terminal the picture goes, and how large it may be.
#pragma once

#include <sys/ioctl.h>

#include "display/pixel_shape.h"

namespace wirebox {

// The picture's place in terminal cells (0-based), the size of a cell in pixels, and for an image
// its own size in pixels, which need not fill its cells.
struct Layout {
    int columns = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int cell_width_px = 0;
    int cell_height_px = 0;
    int image_width_px = 0;
    int image_height_px = 0;
    // The rows of the image the page fills; black rows below it make up a whole band of sixel.
    int picture_height_px = 0;

    bool operator==(const Layout&) const = default;
};

// Beyond these a larger canvas shows nothing more, and only costs time and memory: pixel images
// stop at four times the picture each way, symbols where a dot is as small as a pixel.
inline constexpr int max_image_width_px = 4 * 640;
inline constexpr int max_image_height_px = 4 * 480;
inline constexpr int max_symbol_columns = 640 / 2;
inline constexpr int max_symbol_rows = 350 / 4;

// The largest image a terminal takes, in pixels.
struct ImageLimit {
    int width_px = max_image_width_px;
    int height_px = max_image_height_px;
};

struct ImageFit {
    ImageLimit limit{};
    PixelAspect aspect = PixelAspect::four_by_three;
    // Sixel draws six rows at a time: a height that is not a multiple would be cut or stretched.
    int height_step = 1;
};

// The picture keeps the 4:3 shape of the original display, as large as fits below the text row
// within the limits above (and `fit.limit` for an image), centred. Square pixels are drawn at the
// largest whole-number scale that fits, or shrunk to that shape where not even the page fits.
// Terminals that do not report their pixel size get the usual cell of 1:2. An image that cannot
// be one step tall has no width: the caller shows symbols instead.
Layout fit_picture(const winsize& size, bool pixel_protocol, const ImageFit& fit = {});

}  // namespace wirebox
