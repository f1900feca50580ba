// The picture scaled into the window's pixels, the rectangle a change covers, and the choice of
// what draws.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/window/canvas.h"
#include "display/window/scaler.h"
#include "pixels/palette.h"
#include "screen/screen.h"

namespace wirebox {

void PrintTo(const SampleTap& tap, std::ostream* out) {
    *out << "{" << tap.first << ", " << tap.second << ", " << tap.weight << "}";
}
void PrintTo(const PixelRect& rect, std::ostream* out);

namespace {

TEST(SampleTaps, NearestFirstThenLinearAtPixelCentres) {
    const struct {
        int in_count, times, out_count;
        std::vector<SampleTap> expected;
    } cases[] = {
        // A whole multiple: every sample is one source pixel, none mixed.
        {3, 2, 6, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 2, 0}, {2, 2, 0}}},
        // Enlarged to 4, then to 6: only the two samples that straddle the edge are mixed.
        {2, 2, 6, {{0, 0, 0}, {0, 0, 0}, {0, 1, 43}, {0, 1, 213}, {1, 1, 0}, {1, 1, 0}}},
        // Halved: each sample is the mean of two.
        {4, 1, 2, {{0, 1, 128}, {2, 3, 128}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sample_taps(c.in_count, c.times, c.out_count), c.expected)
            << c.in_count << " x" << c.times << " to " << c.out_count;
    }
}

std::unique_ptr<Page> test_picture() {
    auto page = std::make_unique<Page>();
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            pixel(*page, x, y) = static_cast<uint8_t>((x / 7 + y / 5 + x * y) % 16);
        }
    }
    return page;
}

std::vector<uint32_t> drawn_whole(const Page& picture, PixelSize size, PixelAspect aspect) {
    PictureScaler scaler;
    scaler.set_layout(size, layout_picture(size, aspect));
    std::vector<uint32_t> out(static_cast<size_t>(size.width_px) * size.height_px, 0x12345678u);
    scaler.draw(picture, {}, true, out.data(), static_cast<size_t>(size.width_px));
    return out;
}

TEST(PictureScaler, WholeMultiplesAreBlocksOfOneColourInsideBlackBars) {
    const auto picture = test_picture();
    // 1280 x 1024 at 4:3: 1280 x 960 from row 32, twice as wide; rows are mixed, columns not.
    const PixelSize size{1280, 1024};
    const std::vector<uint32_t> out = drawn_whole(*picture, size, PixelAspect::four_by_three);
    const auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * size.width_px + x]; };
    EXPECT_EQ(at(700, 31), 0xFF000000u) << "letterbox above";
    EXPECT_EQ(at(700, 992), 0xFF000000u) << "letterbox below";
    for (const int x : {0, 1, 2, 3, 1278, 1279}) {
        EXPECT_EQ(at(x, 32), 0xFF000000u | palette_rgb[pixel(*picture, x / 2, 0)]) << x;
    }
    // Square pixels at 1280 x 700: exactly 2 x 2 blocks, nothing mixed.
    const PixelSize square{1280, 700};
    const std::vector<uint32_t> blocks = drawn_whole(*picture, square, PixelAspect::square);
    for (int y = 0; y < square.height_px; y += 37) {
        for (int x = 0; x < square.width_px; x += 13) {
            ASSERT_EQ(blocks[static_cast<size_t>(y) * square.width_px + x],
                      0xFF000000u | palette_rgb[pixel(*picture, x / 2, y / 2)])
                << x << ", " << y;
        }
    }
}

TEST(PictureScaler, DrawingOnlyWhatChangedGivesTheWholePicture) {
    const auto before = test_picture();
    auto after = std::make_unique<Page>(*before);
    // A short line near the right edge and a pixel at the bottom left corner.
    for (int x = 600; x < 640; ++x) {
        pixel(*after, x, 100) = 15;
    }
    pixel(*after, 0, 349) = 12;
    const PageArea area = differing_area(*before, *after, PageArea::whole());
    const PixelRect changed{area.left, area.top, area.right - area.left + 1,
                            area.bottom - area.top + 1};
    const struct {
        PixelSize size;
        PixelAspect aspect;
    } layouts[] = {
        {{640, 480}, PixelAspect::four_by_three},  {{1280, 1024}, PixelAspect::four_by_three},
        {{1001, 777}, PixelAspect::four_by_three}, {{3840, 2880}, PixelAspect::four_by_three},
        {{1280, 700}, PixelAspect::square},        {{500, 300}, PixelAspect::square},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(testing::Message() << l.size.width_px << " x " << l.size.height_px);
        PictureScaler scaler;
        scaler.set_layout(l.size, layout_picture(l.size, l.aspect));
        const size_t pitch = static_cast<size_t>(l.size.width_px);
        std::vector<uint32_t> out(pitch * l.size.height_px);
        scaler.draw(*before, {}, true, out.data(), pitch);
        const PixelRect written = scaler.draw(*after, changed, false, out.data(), pitch);
        EXPECT_LT(static_cast<int64_t>(written.width_px) * written.height_px,
                  int64_t{l.size.width_px} * l.size.height_px);
        ASSERT_TRUE(out == drawn_whole(*after, l.size, l.aspect));
    }
}

// Rows are scanned eight bytes at a time from both ends: differences on either side of a word's
// edge, at the area's edges and only outside the area.
TEST(DifferingArea, TheSmallestRectangleAroundEveryDifferenceInTheArea) {
    const auto before = test_picture();
    const PageArea whole = PageArea::whole();
    EXPECT_TRUE(differing_area(*before, *before, whole).empty()) << "nothing changed";
    const struct {
        std::vector<std::pair<int, int>> pixels;
        PageArea area;
        PageArea expected;
    } cases[] = {
        {{{5, 7}}, whole, {5, 7, 5, 7}},
        {{{639, 349}}, whole, {639, 349, 639, 349}},
        {{{7, 3}, {8, 3}}, whole, {7, 3, 8, 3}},
        {{{600, 10}, {3, 200}}, whole, {3, 10, 600, 200}},
        {{{0, 0}, {639, 349}}, whole, {0, 0, 639, 349}},
        {{{100, 50}, {108, 50}}, {101, 40, 107, 60}, {}},  // only outside the area
        {{{101, 40}, {107, 60}}, {101, 40, 107, 60}, {101, 40, 107, 60}},
        {{{13, 5}, {29, 6}}, {13, 0, 29, 9}, {13, 5, 29, 6}},
        // Rows between the first and the last that reach further out on either side.
        {{{300, 10}, {300, 90}, {20, 40}, {21, 41}, {630, 60}}, whole, {20, 10, 630, 90}},
        {{{300, 10}, {300, 90}, {299, 50}, {301, 51}}, whole, {299, 10, 301, 90}},
        {{{50, 0}, {40, 1}, {60, 2}, {50, 3}}, {0, 0, 99, 3}, {40, 0, 60, 3}},
    };
    for (const auto& c : cases) {
        auto after = std::make_unique<Page>(*before);
        for (const auto& [x, y] : c.pixels) {
            pixel(*after, x, y) ^= 1;
        }
        const PageArea found = differing_area(*before, *after, c.area);
        EXPECT_TRUE(found == c.expected)
            << found.left << "," << found.top << " - " << found.right << "," << found.bottom;
    }
}

// Several areas, overlapping or not: the bounds of every difference within any of them, where
// each area is searched only outside what the ones before it found.
TEST(DifferingArea, AroundEveryDifferenceInAnyOfSeveralAreas) {
    const auto before = test_picture();
    const struct {
        std::vector<std::pair<int, int>> pixels;
        std::vector<PageArea> areas;
        PageArea expected;
    } cases[] = {
        {{{10, 10}, {200, 300}}, {{0, 0, 20, 20}, {190, 290, 210, 310}}, {10, 10, 200, 300}},
        // The second area lies across the box the first found: above, below and both sides.
        {{{50, 50}, {60, 60}, {55, 20}, {55, 90}, {20, 50}, {90, 60}},
         {{50, 50, 60, 60}, {0, 0, 100, 100}},
         {20, 20, 90, 90}},
        // Differences inside what was found add nothing; outside every area they do not count.
        {{{50, 50}, {60, 60}, {55, 55}, {300, 300}},
         {{50, 50, 60, 60}, {52, 52, 58, 58}},
         {50, 50, 60, 60}},
        {{{5, 5}}, {{100, 100, 110, 110}, {0, 0, 9, 9}}, {5, 5, 5, 5}},
        {{}, {{0, 0, 639, 349}}, {}},
    };
    for (const auto& c : cases) {
        auto after = std::make_unique<Page>(*before);
        for (const auto& [x, y] : c.pixels) {
            pixel(*after, x, y) ^= 1;
        }
        PageAreas areas;
        for (const PageArea& area : c.areas) {
            areas.add(area);
        }
        const PageArea found = differing_area(*before, *after, areas);
        EXPECT_TRUE(found == c.expected)
            << found.left << "," << found.top << " - " << found.right << "," << found.bottom;
    }
}

TEST(WindowDrawing, AGpuOrANamedRendererDrawsElseTheWindowsOwnPixels) {
    const struct {
        const char* render_driver;
        bool gpu;
        bool renderer, opengl_window;
    } cases[] = {
        {nullptr, false, false, false},   {"", false, false, false},
        {nullptr, true, true, true},      {"software", true, true, false},
        {"software", false, true, false}, {"opengl", false, true, true},
        {"opengles2", false, true, true},
    };
    for (const auto& c : cases) {
        const DrawingChoice choice = choose_drawing(c.render_driver, c.gpu);
        EXPECT_EQ(choice.renderer, c.renderer) << (c.render_driver ? c.render_driver : "unset");
        EXPECT_EQ(choice.opengl_window, c.opengl_window)
            << (c.render_driver ? c.render_driver : "unset");
    }
}

}  // namespace
}  // namespace wirebox
