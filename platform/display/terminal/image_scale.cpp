/*
 * Turns a 640-pixel-wide page of colour numbers into an indexed image of the asked size. A size
 * below the page's either way goes through reduce_to_dots; otherwise pixels are copied into
 * blocks, with column edges worked out once and shared by all rows.
 */
#include "display/terminal/image_scale.h"

#include <cstring>
#include <vector>

#include "display/terminal/picture.h"

namespace wirebox {

void scale_page(const Page& shown, int width, int height, IndexedPicture& out) {
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    if (width < screen_width_px || height < screen_height_px) {
        static const std::vector<uint8_t> no_fills(screen_width_px * screen_height_px, 0);
        DotPicture dots;
        dots.width = width;
        dots.height = height;
        reduce_to_dots(shown, no_fills, dots);
        for (size_t i = 0; i < dots.dots.size(); ++i) {
            // With no fills given, a dot holds just its colour number.
            out.pixels[i] = dots.dots[i] & 0x0F;
        }
        return;
    }
    std::vector<int> starts(screen_width_px + 1);
    for (int x = 0; x <= screen_width_px; ++x) {
        // For width 1000 the edges run 0, 1, 3, 4, 6; the extra last entry equals width, so blocks
        // cover the row exactly.
        starts[static_cast<size_t>(x)] =
            static_cast<int>(static_cast<long>(x) * width / screen_width_px);
    }
    int source_before = -1;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.pixels.data() + static_cast<size_t>(y) * width;
        // Rows spread as the columns are: source row r covers [r * height / 350, (r + 1) * ...).
        const int sy = static_cast<int>((static_cast<long>(y + 1) * screen_height_px - 1) / height);
        // At height 700, rows 0 and 1 both give source row 0. Starting from -1 makes the first row
        // be drawn, so the copy has a row above it.
        if (sy == source_before) {
            std::memcpy(row, row - width, static_cast<size_t>(width));
            continue;
        }
        source_before = sy;
        const uint8_t* in = &shown[static_cast<size_t>(sy) * screen_width_px];
        for (int x = 0; x < screen_width_px; ++x) {
            std::memset(row + starts[static_cast<size_t>(x)], in[x] & 0x0F,
                        static_cast<size_t>(starts[static_cast<size_t>(x) + 1] -
                                            starts[static_cast<size_t>(x)]));
        }
    }
}

}  // namespace wirebox
