#include "window_pixels.h"

#include "palette.h"

namespace wirebox {

void page_to_argb8888(const Page& composed, uint32_t* out, size_t pitch_px) {
    uint32_t argb[16];
    for (int i = 0; i < 16; ++i) {
        argb[i] = 0xFF000000u | palette_rgb[i];
    }
    const uint8_t* in = composed.data();
    for (int y = 0; y < screen_height_px; ++y, out += pitch_px) {
        for (int x = 0; x < screen_width_px; ++x) {
            out[x] = argb[shown_color(*in++)];
        }
    }
}

}  // namespace wirebox
