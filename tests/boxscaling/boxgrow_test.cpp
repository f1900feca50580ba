// boxgrow's own step and the ends of its run: pictures 8 and 9 cut at the drawing area, and
// picture 9 drawn in 16, which the display shows black.
#include "boxgrow.h"

#include <gtest/gtest.h>

#include "pictures.h"
#include "session/graphics_session.h"
#include "support/session.h"

namespace wirebox::test {
namespace {

TEST(Boxgrow, StepTruncatesTowardZeroAndKeeps16Bits) {
    struct Case {
        const char* what;
        BoxOutline before;
        BoxOutline after;
    };
    const Case cases[] = {
        // -7.5 becomes -7; 49147.5, 45000 and -45000 keep their low 16 bits.
        {"x", {-5, 0, 32765, 0, 30000, 0, -30000, 0}, {-7, 0, -16389, 0, -20536, 0, 20536, 0}},
        // 3 - 4.5 = -1.5 becomes -1. A height of 60000 wraps to -5536 before it is scaled:
        // 30000 + 8304 = 38304, whose low 16 bits are -27232.
        {"tops", {0, 0, 0, 3, 0, -30000, 0, 30000}, {0, -1, 0, 3, 0, -27232, 0, 30000}},
    };
    for (const Case& c : cases) {
        BoxOutline box = c.before;
        growbox(box);
        EXPECT_EQ(box, c.after) << c.what;
    }
}

TEST(Boxgrow, PictureEightIsCutAtTheRightEdge) {
    const auto result = run_session(boxgrow, std::vector<uint8_t>(7, 'x'));
    ASSERT_EQ(result.waits.size(), 8u);
    const Page& page = result.waits[7].screen.pages[0];
    EXPECT_EQ(lit_in_margin(page), 0);
    // The back rectangle's top and bottom run on to the edge; its right side (x 546) is gone and
    // nothing is drawn along the cut but the crossings.
    for (int x = 366; x <= 539; ++x) {
        EXPECT_EQ(at(page, x, 27), 15) << "back top, x " << x;
        EXPECT_EQ(at(page, x, 207), 15) << "back bottom, x " << x;
    }
    int on_edge = 0;
    for (int y = 0; y <= 249; ++y) {
        on_edge += at(page, 539, y) == 15;
    }
    EXPECT_LE(on_edge, 4);
}

TEST(Boxgrow, PictureNineKeepsOnlyItsLowerLeftAndErasesWhereItCrosses) {
    const auto result = run_session(boxgrow, std::vector<uint8_t>(8, 'x'));
    ASSERT_EQ(result.status, 0);
    const Page stored = session().screen.pages[0];
    EXPECT_EQ(lit_in_margin(stored), 0);
    // Left: the front left side from y 0 to 210, the front bottom and the bottom-left connector
    // from x 414 to 539.
    for (const auto& [x, y] : pixels_holding(stored, 16)) {
        EXPECT_TRUE(x >= 414 && x <= 539 && y >= 0 && y <= 210 && (x == 414 || y >= 207))
            << "(" << x << ", " << y << ")";
    }
    for (int y = 0; y <= 210; ++y) {
        EXPECT_EQ(at(stored, 414, y), 16) << "front left, y " << y;
    }
    for (int x = 414; x <= 539; ++x) {
        EXPECT_EQ(at(stored, x, 210), 16) << "front bottom, x " << x;
    }
    EXPECT_EQ(at(stored, 539, 207), 16) << "bottom-left connector at the edge";

    // Shown, colour 16 is black: it cuts through the white lines of picture 8.
    const Page& before = result.waits[7].shown;
    const Page& after = result.final_shown;
    for (const auto& [x, y] : {std::pair{414, 30}, {414, 27}, {420, 210}, {454, 210}}) {
        EXPECT_EQ(at(before, x, y), 15) << "(" << x << ", " << y << ")";
        EXPECT_EQ(at(after, x, y), 0) << "(" << x << ", " << y << ")";
    }
    EXPECT_EQ(at(after, 413, 210), 15);
    EXPECT_EQ(at(after, 415, 30), 15);
}

}  // namespace
}  // namespace wirebox::test
