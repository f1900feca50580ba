/*
 * Works out window sizes and the picture's place in whole-number arithmetic. Both the starting
 * size and the fitting build on the 1x size of the chosen aspect, which serves as a size and as a
 * proportion. Square pixels get whole multiples while they fit; 4:3 fills the output as far as its
 * proportions allow and leaves the remainder to filtering.
 */
#include "display/window/layout.h"

#include <algorithm>

#include "pixels/page.h"

namespace wirebox {
namespace {

PixelSize one_times(PixelAspect aspect) {
    return aspect == PixelAspect::square ? PixelSize{screen_width_px, screen_height_px}
                                         : PixelSize{640, 480};
}

// An odd leftover pixel goes to the right or bottom: 640 in 645 starts at x 2 and leaves 3.
PixelRect centred(PixelSize output, int width_px, int height_px) {
    return {(output.width_px - width_px) / 2, (output.height_px - height_px) / 2, width_px,
            height_px};
}

// The largest rectangle of the proportions `unit` that fits `output`.
PixelRect fitted(PixelSize output, PixelSize unit) {
    // Cross-multiplying compares the proportions without rounding. For 1000 x 600 at 4:3, 480000
    // exceeds 384000, so height is the limit and the result is 800 x 600 at x 100.
    if (output.width_px * unit.height_px <= output.height_px * unit.width_px) {
        return centred(output, output.width_px, output.width_px * unit.height_px / unit.width_px);
    }
    return centred(output, output.height_px * unit.width_px / unit.height_px, output.height_px);
}

}  // namespace

PixelSize default_window_size(PixelSize desktop, PixelAspect aspect) {
    const PixelSize unit = one_times(aspect);
    // A 1920 x 1080 desktop leaves 1728 x 972, so 4:3 fits twice each way and opens at 1280 x 960.
    const int across = desktop.width_px * 9 / 10 / unit.width_px;
    const int down = desktop.height_px * 9 / 10 / unit.height_px;
    const int times = std::max(1, std::min(across, down));
    return {unit.width_px * times, unit.height_px * times};
}

PixelSize minimum_window_size(PixelAspect aspect) {
    return one_times(aspect);
}

PictureLayout layout_picture(PixelSize output, PixelAspect aspect) {
    PictureLayout layout;
    // An empty output keeps the zero rectangle and scales of 1.
    if (output.width_px <= 0 || output.height_px <= 0) {
        layout.exact = true;
        return layout;
    }
    if (aspect == PixelAspect::square) {
        const int times =
            std::min(output.width_px / screen_width_px, output.height_px / screen_height_px);
        if (times >= 1) {
            layout.shown = centred(output, screen_width_px * times, screen_height_px * times);
            layout.scale_x = layout.scale_y = times;
            layout.exact = true;
            return layout;
        }
        // Smaller than the picture: shrink it, still square.
        layout.shown = fitted(output, one_times(aspect));
        return layout;
    }
    layout.shown = fitted(output, one_times(aspect));
    // Below 1x the division gives 0, so the scale is held at 1 and filtering does the shrinking.
    // At 1280 x 960 both scales are 2, but 2 x 350 is 700, not 960, so `exact` is false.
    layout.scale_x = std::max(1, layout.shown.width_px / screen_width_px);
    layout.scale_y = std::max(1, layout.shown.height_px / screen_height_px);
    layout.exact = layout.shown.width_px == screen_width_px * layout.scale_x &&
                   layout.shown.height_px == screen_height_px * layout.scale_y;
    return layout;
}

}  // namespace wirebox
