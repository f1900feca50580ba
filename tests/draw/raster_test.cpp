#include "draw/raster.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace wirebox {
namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels lit(const Page& page, uint8_t color) {
    Pixels out;
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            if (pixel(page, x, y) == color) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

TEST(DrawLine, LightsBothEndPointsAndOnePixelPerMajorStep) {
    struct Case {
        int x1, y1, x2, y2;
    };
    for (const Case c : {Case{10, 10, 20, 13}, Case{20, 13, 10, 10}, Case{5, 40, 8, 2},
                         Case{30, 30, 30, 30}, Case{0, 0, 0, 9}, Case{7, 3, 1, 3}}) {
        auto page = std::make_unique<Page>();
        draw_line(*page, ClipRect{}, c.x1, c.y1, c.x2, c.y2, 9);
        const Pixels pixels = lit(*page, 9);
        EXPECT_TRUE(pixels.count({c.x1, c.y1})) << c.x1 << "," << c.y1;
        EXPECT_TRUE(pixels.count({c.x2, c.y2})) << c.x2 << "," << c.y2;
        const size_t steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
        EXPECT_EQ(pixels.size(), steps);
    }
}

// The pixels of the whole line, by stepping its major axis with no clipping at all, that lie
// inside `box`. Only the steps whose major coordinate falls within the box are taken, so a line
// across the 16-bit range costs no more than one across the screen.
std::vector<std::pair<int, int>> line_pixels_in(const ClipRect& box, int x1, int y1, int x2,
                                                int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int n = std::max(std::abs(dx), std::abs(dy));
    std::vector<std::pair<int, int>> out;
    if (n == 0) {
        if (box.contains(x1, y1)) {
            out.push_back({x1, y1});
        }
        return out;
    }
    // Minor axis rounded half up, as the rasteriser defines the line.
    auto minor = [n](int start, int d, int i) {
        const long long k = (2LL * i * std::abs(d) + n) / (2LL * n);
        return start + (d >= 0 ? 1 : -1) * static_cast<int>(k);
    };
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const int start = x_major ? x1 : y1;
    const bool forward = (x_major ? dx : dy) >= 0;
    const int low = x_major ? box.left : box.top, high = x_major ? box.right : box.bottom;
    const int first = std::max(0, forward ? low - start : start - high);
    const int last = std::min(n, forward ? high - start : start - low);
    for (int i = first; i <= last; ++i) {
        const std::pair<int, int> p = x_major
                                          ? std::pair{x1 + (forward ? i : -i), minor(y1, dy, i)}
                                          : std::pair{minor(x1, dx, i), y1 + (forward ? i : -i)};
        if (box.contains(p.first, p.second)) {
            out.push_back(p);
        }
    }
    return out;
}

// A clipped line must light exactly the pixels of the same line drawn unclipped that lie inside
// the clip, for end points near the screen and anywhere in the 16-bit range.
TEST(DrawLine, ClippingNeverMovesAPixel) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> near(-300, 900);
    std::uniform_int_distribution<int> far(-32768, 32767);
    const auto blank = std::make_unique<Page>();
    const auto page = std::make_unique<Page>();
    for (const ClipRect clip :
         {ClipRect{50, 50, 589, 299}, ClipRect{}, ClipRect{300, 7, 302, 340}}) {
        for (int round = 0; round < 1500; ++round) {
            auto& coordinate = round % 4 == 0 ? far : near;
            const int x1 = coordinate(random), y1 = coordinate(random);
            const int x2 = coordinate(random), y2 = coordinate(random);
            draw_line(*page, clip, x1, y1, x2, y2, 1);
            // Rubbing out the expected pixels must leave the page blank: this sees a missing pixel,
            // a stray one anywhere, and a wrong colour, without scanning the page into a set.
            for (const auto& [x, y] : line_pixels_in(clip, x1, y1, x2, y2)) {
                ASSERT_EQ(pixel(*page, x, y), 1)
                    << x << "," << y << " of " << x1 << "," << y1 << " -> " << x2 << "," << y2;
                pixel(*page, x, y) = 0;
            }
            ASSERT_TRUE(*page == *blank) << x1 << "," << y1 << " -> " << x2 << "," << y2;
        }
    }
}

TEST(DrawLine, FarOutsideLinesDrawNothing) {
    auto page = std::make_unique<Page>();
    draw_line(*page, ClipRect{}, -32768, -32768, -32768, 32767, 1);
    draw_line(*page, ClipRect{}, -32768, 400, 32767, 400, 1);
    draw_line(*page, ClipRect{}, 700, -32768, 32767, 32767, 1);
    EXPECT_TRUE(lit(*page, 1).empty());
}

TEST(DrawLine, CrossingTheWholeRangeIsCut) {
    auto page = std::make_unique<Page>();
    const ClipRect clip{50, 50, 589, 299};
    draw_line(*page, clip, -32768, 100, 32767, 100, 4);
    const Pixels pixels = lit(*page, 4);
    EXPECT_EQ(pixels.size(), 540u);
    EXPECT_TRUE(pixels.count({50, 100}));
    EXPECT_TRUE(pixels.count({589, 100}));
}

// Filling writes one sweep over the rows when what lies between them already has the colour, so
// both kinds of surroundings are checked pixel by pixel.
TEST(FillRect, ChangesTheRectangleOnlyWhateverSurroundsIt) {
    const ClipRect rect{50, 50, 589, 299};
    for (const bool marked_margins : {false, true}) {
        for (const uint8_t color : {uint8_t{0}, uint8_t{3}}) {
            auto page = std::make_unique<Page>();
            if (marked_margins) {
                pixel(*page, 590, 120) = 5;  // right of one row
                pixel(*page, 49, 121) = 6;   // left of the next
                pixel(*page, 639, 298) = 7;
            }
            const Page before = *page;
            fill_rect(*page, rect, color);
            for (int y = 0; y < screen_height_px; ++y) {
                for (int x = 0; x < screen_width_px; ++x) {
                    const uint8_t expected = rect.contains(x, y) ? color : pixel(before, x, y);
                    ASSERT_EQ(pixel(*page, x, y), expected)
                        << x << "," << y << " colour " << int{color} << " marked "
                        << marked_margins;
                }
            }
        }
    }
}

}  // namespace
}  // namespace wirebox
