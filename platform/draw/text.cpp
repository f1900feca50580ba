/*
 * Draws each character by testing the bits of its eight glyph rows, moving 8 pixels right per
 * character without wrapping.
 */
#include "draw/text.h"

#include "pixels/font.h"

namespace wirebox {

void draw_text(Page& page, const ClipRect& clip, int x, int y, std::string_view text,
               uint8_t color) {
    for (const char c : text) {
        // The cast keeps codes above 127 from becoming negative indices where char is signed.
        const auto& glyph = font8x8[static_cast<uint8_t>(c)];
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                if ((glyph[gy] & (0x80 >> gx)) && clip.contains(x + gx, y + gy)) {
                    pixel(page, x + gx, y + gy) = color;
                }
            }
        }
        x += 8;
    }
}

}  // namespace wirebox
