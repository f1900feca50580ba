// The 16-bit limits: a cube moved past them and back, turned out there, and lines between the
// extreme points of the coordinate range.
#include <gtest/gtest.h>

#include <memory>

#include "cuberot.h"
#include "draw/raster.h"
#include "support/session.h"

namespace wirebox::test {
namespace {

// Past ±32767 the coordinates wrap; 11,000 moves of 3 pixels and as many back bring every vertex
// home, so the picture is the one a single move there and back gives.
TEST(Extremes, TheCubeMovedElevenThousandTimesComesBackToTheSamePicture) {
    const SessionResult near = run_session(cuberot, {'s', 'a', ' '}, 0);
    ASSERT_EQ(near.status, 0);
    for (const auto& [there, back] :
         {std::pair{'s', 'a'}, std::pair{'a', 's'}, std::pair{'w', 'z'}, std::pair{'z', 'w'}}) {
        std::vector<uint8_t> keys = repeat({static_cast<uint8_t>(there)}, 11000);
        const auto home = repeat({static_cast<uint8_t>(back)}, 11000);
        keys.insert(keys.end(), home.begin(), home.end());
        keys.push_back(' ');
        const SessionResult far = run_session(cuberot, keys, 0);
        ASSERT_EQ(far.status, 0) << there;
        EXPECT_TRUE(far.final_shown == near.final_shown) << there << " then " << back;
    }
}

// Out at the limits the centre's 16-bit sums wrap and the turned values leave the 16-bit range:
// whatever the picture, the program goes on and ends on the space bar.
TEST(Extremes, TheCubeTurnsAboutEveryAxisFarOutAndAtTheWrap) {
    for (const uint8_t direction : {'s', 'a', 'w', 'z'}) {
        for (const int moves : {5400, 11000}) {
            std::vector<uint8_t> keys = repeat({direction}, moves);
            const auto turns = repeat({'H', 'M', 'K'}, 40);
            keys.insert(keys.end(), turns.begin(), turns.end());
            keys.push_back(' ');
            const SessionResult result = run_session(cuberot, keys, 0);
            EXPECT_EQ(result.status, 0) << direction << " " << moves;
            EXPECT_EQ(result.codes_read, keys.size());
        }
    }
}

// Clears the screen around the drawing area.
void clear_margins(Page& page) {
    for (const ClipRect margin : {ClipRect{0, 0, 639, 49}, ClipRect{0, 300, 639, 349},
                                  ClipRect{0, 50, 49, 299}, ClipRect{590, 50, 639, 299}}) {
        fill_rect(page, margin, 0);
    }
}

// Lines between the extreme points of the range, clipped to the drawing area: exactly the pixels
// of the same line clipped to the whole screen that lie in the area.
TEST(Extremes, LinesBetweenTheCornersOfTheSixteenBitRangeClipAlike) {
    const int values[] = {-32768, -32767, -1, 0, 1, 539, 32766, 32767};
    const ClipRect area{50, 50, 589, 299};
    auto screen_wide = std::make_unique<Page>();
    auto in_area = std::make_unique<Page>();
    for (const int x1 : values) {
        for (const int y1 : values) {
            for (const int x2 : values) {
                for (const int y2 : {-32768, 0, 249, 32767}) {
                    screen_wide->fill(0);
                    in_area->fill(0);
                    draw_line(*screen_wide, ClipRect{}, x1 + 50, y1 + 50, x2 + 50, y2 + 50, 1);
                    draw_line(*in_area, area, x1 + 50, y1 + 50, x2 + 50, y2 + 50, 1);
                    clear_margins(*screen_wide);
                    ASSERT_TRUE(*in_area == *screen_wide)
                        << x1 << "," << y1 << " -> " << x2 << "," << y2;
                }
            }
        }
    }
}

}  // namespace
}  // namespace wirebox::test
