/*
 * Checks by their pixels what startgraphics, drawframe and drawbox leave on the screen. Each test
 * runs a small program through run_session, whose single key x answers the getch, and reads the
 * screen as it stood at that wait, before closegraph. Box coordinates count from the drawing
 * area's corner at screen (50, 50), while the page is read in screen pixels.
 */
#include "common.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace wirebox {
namespace {

using test::run_session;

TEST(Startgraphics, OpensTheFramedDrawingAreaOf540By250) {
    const auto result = run_session(
        [] {
            startgraphics("C:GFX5DRV");
            clearviewport();
            drawframe();
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    const Screen& screen = result.waits.at(0).screen;
    EXPECT_EQ(screen.viewport.left, 50);
    EXPECT_EQ(screen.viewport.top, 50);
    // Both edges belong to the area: 589 - 50 + 1 is 540 columns, and 299 - 50 + 1 is 250 rows.
    EXPECT_EQ(screen.viewport.right, 589);
    EXPECT_EQ(screen.viewport.bottom, 299);
    EXPECT_TRUE(screen.clip);
    // The frame lies on the area's outermost pixels, and only there.
    const Page& page = screen.pages[0];
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 50 && x <= 589 && y >= 50 && y <= 299;
            const bool edge = inside && (x == 50 || x == 589 || y == 50 || y == 299);
            ASSERT_EQ(pixel(page, x, y), edge ? 11 : 0) << x << "," << y;
        }
    }
}

TEST(Drawframe, LeavesColourElevenForTheNextBox) {
    const auto result = run_session(
        [] {
            startgraphics("C:GFX5DRV");
            // Colour 12 is set first so that the 11 found later cannot be left over from before
            // drawframe.
            setcolor(12);
            drawframe();
            drawbox(BoxOutline{10, 20, 30, 40, 15, 15, 35, 35});
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    const Screen& screen = result.waits.at(0).screen;
    EXPECT_EQ(screen.color, 11);
    EXPECT_EQ(pixel(screen.pages[0], test::vx(10), test::vy(20)), 11);
    EXPECT_EQ(pixel(screen.pages[0], test::vx(35), test::vy(35)), 11);
}

TEST(Drawbox, TwelveEdgesCutAtTheAreaNeverInTheMargin) {
    // A box reaching past every side of the area: front (-20, -10)-(100, 300),
    // back (500, -30)-(600, 270).
    const BoxOutline box{-20, -10, 100, 300, 500, -30, 600, 270};
    const auto result = run_session(
        [&box] {
            startgraphics("C:GFX5DRV");
            setcolor(12);
            drawbox(box);
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    const Page& page = result.waits.at(0).screen.pages[0];
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (x < 50 || x > 589 || y < 50 || y > 299) {
                ASSERT_EQ(pixel(page, x, y), 0) << x << "," << y;
            }
        }
    }
    // Inside: the visible parts of the front right edge, the back left edge and a connector.
    EXPECT_EQ(pixel(page, test::vx(100), test::vy(0)), 12);
    // The front right edge runs from row -10 to 300. The area shows rows 0 to 249 of it, so its
    // last visible pixel is at screen (150, 299).
    EXPECT_EQ(pixel(page, test::vx(100), test::vy(249)), 12);
    EXPECT_EQ(pixel(page, test::vx(500), test::vy(100)), 12);
}

}  // namespace
}  // namespace wirebox
