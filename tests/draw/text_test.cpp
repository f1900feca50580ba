/*
 * Checks draw_text against the font and against itself. The first test works out from font8x8,
 * through glyph_bit, what each pixel around a two-letter text should be; the clipping test takes
 * an unclipped drawing as its model, and the last expects an untouched page.
 */
#include "draw/text.h"

#include <gtest/gtest.h>

#include <memory>

#include "pixels/font.h"

namespace wirebox {
namespace {

// Glyph pixel (gx, gy) of a byte in the 8 x 8 font.
bool glyph_bit(uint8_t ch, int gx, int gy) {
    // The highest bit is the leftmost pixel, so gx must be 0 to 7.
    return font8x8[ch][gy] & (0x80 >> gx);
}

TEST(DrawText, GlyphPixelsOnlyWithTheTopLeftCornerAtThePoint) {
    auto page = std::make_unique<Page>();
    // On a background other than 0, a glyph cell cleared to 0 would show.
    page->fill(3);
    draw_text(*page, ClipRect{}, 101, 47, "h\xE4", 14);  // a Latin and a Cyrillic letter
    int glyph_pixels = 0;
    for (int y = 40; y < 60; ++y) {
        for (int x = 95; x < 125; ++x) {
            const int gx = x - 101, gy = y - 47;
            const bool inside = gx >= 0 && gx < 16 && gy >= 0 && gy < 8;
            const uint8_t ch = gx < 8 ? 'h' : 0xE4;
            // Left of the text gx % 8 is negative, so inside must be tested first.
            const bool on = inside && glyph_bit(ch, gx % 8, gy);
            glyph_pixels += on;
            EXPECT_EQ(pixel(*page, x, y), on ? 14 : 3) << x << "," << y;
        }
    }
    EXPECT_GT(glyph_pixels, 10);
}

TEST(DrawText, ClippingKeepsTheOtherPixelsWhereTheyWere) {
    auto whole = std::make_unique<Page>();
    draw_text(*whole, ClipRect{}, 20, 30, "abc", 11);
    // Cuts through 'a' on the left and top, and through 'c' on the right.
    const ClipRect clip{24, 33, 40, 60};
    auto clipped = std::make_unique<Page>();
    draw_text(*clipped, clip, 20, 30, "abc", 11);
    for (int y = 25; y < 45; ++y) {
        for (int x = 15; x < 50; ++x) {
            EXPECT_EQ(pixel(*clipped, x, y), clip.contains(x, y) ? pixel(*whole, x, y) : 0)
                << x << "," << y;
        }
    }
}

TEST(DrawText, TextWhollyOutsideTheClipOrTheScreenDrawsNothing) {
    auto page = std::make_unique<Page>();
    draw_text(*page, ClipRect{50, 50, 589, 299}, 30, 100, "ab", 15);  // ends at x 45
    draw_text(*page, ClipRect{}, -40, -20, "abcd", 15);
    draw_text(*page, ClipRect{}, 636, 346, "", 15);
    for (const uint8_t p : *page) {
        ASSERT_EQ(p, 0);
    }
}

}  // namespace
}  // namespace wirebox
