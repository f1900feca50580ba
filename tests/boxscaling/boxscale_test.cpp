// boxscale's own step and the ends of its run: pictures 8 and 9 cut at the drawing area, and
// picture 9 drawn in 16, which the display shows black.
#include "boxscale.h"

#include <gtest/gtest.h>

#include "pictures.h"
#include "session/graphics_session.h"
#include "support/session.h"

namespace wirebox::test {
namespace {

TEST(Boxscale, StepTruncatesTowardZeroAndKeeps16Bits) {
    // -7.5 becomes -7, -1.5 -1, -4.5 -4; 49147.5, 45000 and -45000 keep their low 16 bits.
    BoxOutline box = {-5, 32765, 30000, -30000, -1, 7, 1, -3};
    scalebox(box);
    EXPECT_EQ(box, (BoxOutline{-7, -16389, -20536, 20536, -1, 10, 1, -4}));
}

TEST(Boxscale, PictureEightIsCutAtTheBottomAndRightEdges) {
    const auto result = run_session(boxscale, std::vector<uint8_t>(7, 'x'));
    ASSERT_EQ(result.waits.size(), 8u);
    const Page& page = result.waits[7].screen.pages[0];
    EXPECT_EQ(lit_in_margin(page), 0);
    // Both tops are whole up to the edge; the bottoms, the bottom connectors and the back right
    // side are gone, and only the three sides that cross it reach the bottom edge.
    for (int x = 276; x <= 454; ++x) {
        EXPECT_EQ(at(page, x, 163), 15) << "front top, x " << x;
    }
    for (int x = 366; x <= 539; ++x) {
        EXPECT_EQ(at(page, x, 109), 15) << "back top, x " << x;
    }
    for (int x = 0; x <= 539; ++x) {
        const bool side = x == 276 || x == 366 || x == 454;
        EXPECT_EQ(at(page, x, 249), side ? 15 : 0) << "bottom edge, x " << x;
    }
    int on_edge = 0;
    for (int y = 0; y <= 249; ++y) {
        on_edge += at(page, 539, y) == 15;
    }
    EXPECT_LE(on_edge, 3);
}

TEST(Boxscale, PictureNineKeepsOnlyItsTopLeftAndErasesWhereItCrosses) {
    const auto result = run_session(boxscale, std::vector<uint8_t>(8, 'x'));
    ASSERT_EQ(result.status, 0);
    const Page stored = session().screen.pages[0];
    EXPECT_EQ(lit_in_margin(stored), 0);
    // Left: the front top and the top-left connector from x 414 to 539, the front left side from
    // y 244 to 249.
    for (const auto& [x, y] : pixels_holding(stored, 16)) {
        EXPECT_TRUE(x >= 414 && x <= 539 && y >= 163 && y <= 249 && (x == 414 || y <= 244))
            << "(" << x << ", " << y << ")";
    }
    for (int x = 414; x <= 539; ++x) {
        EXPECT_EQ(at(stored, x, 244), 16) << "front top, x " << x;
    }
    for (int y = 244; y <= 249; ++y) {
        EXPECT_EQ(at(stored, 414, y), 16) << "front left, y " << y;
    }
    EXPECT_EQ(at(stored, 539, 169), 16) << "top-left connector at the edge";

    // Shown, colour 16 is black: it cuts through picture 8's white front right side.
    EXPECT_EQ(at(result.waits[7].shown, 454, 244), 15);
    EXPECT_EQ(at(result.final_shown, 454, 244), 0);
    EXPECT_EQ(at(result.final_shown, 454, 243), 15);
    EXPECT_EQ(at(result.final_shown, 454, 245), 15);
}

}  // namespace
}  // namespace wirebox::test
