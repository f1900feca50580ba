/*
 * Checks pattern_color pixel by pixel on one tile of 8 by 8, asking through lit, which reduces a
 * colour to on or off, and through lit_in_row, which adds up one row of the tile. Solid and empty
 * fills are exact, while the line patterns are checked by shape. The last test shows that
 * LINE_FILL and LTSLASH_FILL repeat, so one tile speaks for the screen.
 */
#include "draw/fill_patterns.h"

#include <gtest/gtest.h>

#include "graphics.h"

namespace wirebox {
namespace {

// Must not be 0, or lit could not tell the fill from the background.
constexpr uint8_t color = 13;

bool lit(int16_t pattern, int x, int y) {
    const uint8_t c = pattern_color(FillStyle{pattern, color}, x, y);
    EXPECT_TRUE(c == 0 || c == color) << int{c};
    return c == color;
}

int lit_in_row(int16_t pattern, int y) {
    int count = 0;
    for (int x = 0; x < 8; ++x) {
        count += lit(pattern, x, y);
    }
    return count;
}

TEST(FillPatterns, EmptyIsBackgroundAndSolidIsFillColour) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_FALSE(lit(EMPTY_FILL, x, y));
            EXPECT_TRUE(lit(SOLID_FILL, x, y));
        }
    }
}

TEST(FillPatterns, LineFillIsHorizontalLines) {
    int lit_rows = 0;
    for (int y = 0; y < 8; ++y) {
        const int count = lit_in_row(LINE_FILL, y);
        EXPECT_TRUE(count == 0 || count == 8) << y;
        lit_rows += count == 8;
    }
    EXPECT_GT(lit_rows, 0);
    EXPECT_LT(lit_rows, 4);
}

TEST(FillPatterns, LtslashFillIsThinLinesRisingToTheRight) {
    for (int y = 0; y < 8; ++y) {
        const int count = lit_in_row(LTSLASH_FILL, y);
        EXPECT_GE(count, 1) << y;
        EXPECT_LE(count, 2) << y;
        for (int x = 0; x < 8; ++x) {
            // Row y + 7 stands for y - 1, since the pattern repeats every eight rows: from (2, 0)
            // the next pixel is looked up at (3, 7).
            if (lit(LTSLASH_FILL, x, y)) {
                // The next pixel of the line is up and to the right (y grows downward).
                EXPECT_TRUE(lit(LTSLASH_FILL, x + 1, y + 7)) << x << "," << y;
                EXPECT_FALSE(lit(LTSLASH_FILL, x + 1, y + 1)) << x << "," << y;
            }
        }
    }
}

TEST(FillPatterns, AreAnchoredToTheScreenAndRepeatEveryEightPixels) {
    for (const int16_t pattern : {LINE_FILL, LTSLASH_FILL}) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(lit(pattern, x, y), lit(pattern, x + 8 * 37, y + 8 * 21));
            }
        }
    }
}

}  // namespace
}  // namespace wirebox
