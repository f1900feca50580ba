// Where the picture goes in the window.
#include <gtest/gtest.h>

#include <ostream>

#include "display/window/layout.h"

namespace wirebox {

// Checks the arithmetic that places a 640 x 350 picture, without opening a window. The first test
// goes from a desktop's size to the window's first size; the other two go from an output's size to
// the rectangle shown in it and the whole scales used on the way. The two printers make failures
// readable, and stand outside the unnamed namespace so that GoogleTest finds them beside their
// types.
void PrintTo(const PixelSize& size, std::ostream* out) {
    *out << size.width_px << " x " << size.height_px;
}
// Must stay visible to other files: window_scaler_test.cpp declares this function and has no body
// for it.
void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << rect.width_px << " x " << rect.height_px << " at " << rect.x_px << ", " << rect.y_px;
}

namespace {

// The unit is 640 x 480 at 4:3 and 640 x 350 with square pixels. For 1920 x 1080, 90 % is 1728 x
// 972: twice the unit, 1280 x 960, fits and three times does not. The close pair turns on the
// width: 90 % of 1423 is 1280.7, of 1422 only 1279.8.
TEST(WindowLayout, DefaultSizeIsTheLargestMultipleInNinetyPercentOfTheDesktop) {
    const struct {
        PixelSize desktop;
        PixelAspect aspect;
        PixelSize expected;
    } cases[] = {
        {{1920, 1080}, PixelAspect::four_by_three, {1280, 960}},
        {{1280, 1024}, PixelAspect::four_by_three, {640, 480}},
        {{3840, 2160}, PixelAspect::four_by_three, {2560, 1920}},
        {{1423, 1067}, PixelAspect::four_by_three, {1280, 960}},  // 90 %: just fits
        {{1422, 1067}, PixelAspect::four_by_three, {640, 480}},   // just does not
        {{800, 600}, PixelAspect::four_by_three, {640, 480}},     // at least 1x
        {{320, 200}, PixelAspect::four_by_three, {640, 480}},
        {{1920, 1080}, PixelAspect::square, {1280, 700}},
        {{1280, 1024}, PixelAspect::square, {640, 350}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(default_window_size(c.desktop, c.aspect), c.expected)
            << c.desktop.width_px << " x " << c.desktop.height_px;
    }
}

// For 1920 x 1080 the height limits: 1080 * 4 / 3 is 1440 wide, and half of the 480 left over puts
// it at 240. The scales are the whole parts of 1440 / 640 and 1080 / 350, so 2 and 3. Fractions
// are dropped, so 300 x 200 shows 266 columns from 17, and a scale never falls below 1 here.
TEST(WindowLayout, FourByThreeIsLetterboxedAndEnlargedByWholeNumbersFirst) {
    const struct {
        PixelSize output;
        PixelRect shown;
        int scale_x, scale_y;
    } cases[] = {
        {{640, 480}, {0, 0, 640, 480}, 1, 1},
        {{1280, 960}, {0, 0, 1280, 960}, 2, 2},      // 960 / 350: 2 whole, then linear
        {{1920, 1080}, {240, 0, 1440, 1080}, 2, 3},  // pillarboxed
        {{1280, 1024}, {0, 32, 1280, 960}, 2, 2},    // letterboxed
        {{2560, 1920}, {0, 0, 2560, 1920}, 4, 5},    // a HiDPI output of a 1280 x 960 window
        {{3840, 2160}, {480, 0, 2880, 2160}, 4, 6},
        {{641, 481}, {0, 0, 641, 480}, 1, 1},
        {{300, 200}, {17, 0, 266, 200}, 1, 1},  // smaller than the picture
    };
    for (const auto& c : cases) {
        const PictureLayout layout = layout_picture(c.output, PixelAspect::four_by_three);
        EXPECT_EQ(layout.shown, c.shown) << c.output.width_px << " x " << c.output.height_px;
        EXPECT_EQ(layout.scale_x, c.scale_x) << c.output.width_px;
        EXPECT_EQ(layout.scale_y, c.scale_y) << c.output.height_px;
        EXPECT_FALSE(layout.exact) << "480/350 is never a whole number";
    }
}

// The smaller of the two whole ratios counts: 3840 x 2160 allows 6 both ways, giving 3840 x 2100
// from row 30. An odd remainder rounds down, so 1279 columns start the picture at 319.
TEST(WindowLayout, SquarePixelsTakeTheLargestWholeScale) {
    const struct {
        PixelSize output;
        PixelRect shown;
        int scale;
        bool exact;
    } cases[] = {
        {{640, 350}, {0, 0, 640, 350}, 1, true},
        {{640, 480}, {0, 65, 640, 350}, 1, true},
        {{1279, 699}, {319, 174, 640, 350}, 1, true},
        {{1280, 1024}, {0, 162, 1280, 700}, 2, true},
        {{3840, 2160}, {0, 30, 3840, 2100}, 6, true},
        {{320, 350}, {0, 87, 320, 175}, 1, false},  // smaller: shrunk, still square
    };
    for (const auto& c : cases) {
        const PictureLayout layout = layout_picture(c.output, PixelAspect::square);
        EXPECT_EQ(layout.shown, c.shown) << c.output.width_px << " x " << c.output.height_px;
        EXPECT_EQ(layout.scale_x, c.scale);
        EXPECT_EQ(layout.scale_y, c.scale);
        // False only for the output narrower than 640, where the picture is shrunk although the
        // scale is still 1.
        EXPECT_EQ(layout.exact, c.exact);
    }
}

}  // namespace
}  // namespace wirebox
