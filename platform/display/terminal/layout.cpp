#include "display/terminal/layout.h"

#include <algorithm>

#include "pixels/page.h"

namespace wirebox {
namespace {

// Width over height of the picture.
struct Shape {
    long across;
    long down;
};

Shape shape_of(PixelAspect aspect) {
    return aspect == PixelAspect::square ? Shape{screen_width_px, screen_height_px} : Shape{4, 3};
}

void place_image(long width, long height, long picture_height, Layout& layout) {
    layout.image_width_px = static_cast<int>(width);
    layout.image_height_px = static_cast<int>(height);
    layout.picture_height_px = static_cast<int>(picture_height);
    layout.width = static_cast<int>((width + layout.cell_width_px - 1) / layout.cell_width_px);
    layout.height = static_cast<int>((height + layout.cell_height_px - 1) / layout.cell_height_px);
}

// The largest image of `shape` within `most_w` x `most_h` pixels, its height then cut to a
// multiple of `step` (which moves the shape by less than a step); nothing when not even one step
// fits.
void fit_image(Shape shape, long most_w, long most_h, int step, Layout& layout) {
    const long width = std::min(most_w, (most_h * shape.across + shape.down / 2) / shape.down);
    long height = std::min(most_h, (width * shape.down + shape.across / 2) / shape.across);
    height -= height % step;
    if (width > 0 && height > 0) {
        place_image(width, height, height, layout);
    }
}

// Each page pixel n x n, n as large as fits with the height made up to a multiple of `step`.
bool fit_whole_scale(long most_w, long most_h, int step, Layout& layout) {
    for (long n = std::min(most_w / screen_width_px, most_h / screen_height_px); n >= 1; --n) {
        const long picture_height = n * screen_height_px;
        const long height = (picture_height + step - 1) / step * step;
        if (height <= most_h) {
            place_image(n * screen_width_px, height, picture_height, layout);
            return true;
        }
    }
    return false;
}

}  // namespace

Layout fit_picture(const winsize& size, bool pixel_protocol, const ImageFit& fit) {
    const int limit_w = std::clamp(fit.limit.width_px, 0, max_image_width_px);
    const int limit_h = std::clamp(fit.limit.height_px, 0, max_image_height_px);
    const int step = std::max(fit.height_step, 1);
    Layout layout;
    layout.columns = size.ws_col > 0 ? size.ws_col : 80;
    layout.rows = size.ws_row > 0 ? size.ws_row : 24;
    const bool known_px = size.ws_xpixel > 0 && size.ws_ypixel > 0;
    layout.cell_width_px = known_px ? std::max(size.ws_xpixel / layout.columns, 1) : 10;
    layout.cell_height_px = known_px ? std::max(size.ws_ypixel / layout.rows, 1) : 20;
    // An image that reaches the last row would scroll the screen in some terminals.
    const int below_text = layout.rows - 1 - (pixel_protocol ? 1 : 0);
    if (below_text < 1) {
        return layout;  // no room for a picture: only the text row
    }
    const long cw = layout.cell_width_px;
    const long ch = layout.cell_height_px;
    if (pixel_protocol) {
        const long most_w = std::min<long>(layout.columns * cw, limit_w);
        const long most_h = std::min<long>(below_text * ch, limit_h);
        if (fit.aspect != PixelAspect::square || !fit_whole_scale(most_w, most_h, step, layout)) {
            fit_image(shape_of(fit.aspect), most_w, most_h, step, layout);
        }
        if (layout.width == 0) {
            return layout;
        }
    } else {
        // Braille keeps the display's shape: its dots are not the page's pixels.
        const Shape shape{4, 3};
        const long most_columns = std::min<long>(layout.columns, max_symbol_columns);
        const long most_rows = std::min<long>(below_text, max_symbol_rows);
        long width = most_columns;
        long height = (width * cw * shape.down + shape.across * ch / 2) / (shape.across * ch);
        if (height > most_rows) {
            height = most_rows;
            width = std::min(most_columns, (height * ch * shape.across + (shape.down * cw) / 2) /
                                               (shape.down * cw));
        }
        layout.width = static_cast<int>(std::max(1L, width));
        layout.height = static_cast<int>(std::max(1L, height));
    }
    layout.left = (layout.columns - layout.width) / 2;
    layout.top = 1 + (below_text - layout.height) / 2;
    return layout;
}

}  // namespace wirebox
