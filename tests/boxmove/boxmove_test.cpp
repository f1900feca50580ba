/*
 * Feeds scripted key codes to boxmove through run_session and checks what was recorded while it
 * waited for keys: which page is active and visible, and whether that page equals a reference
 * picture the tests draw themselves. expected_picture draws the reference for an offset in pixels,
 * and expect_shows compares it with one wait. A wait is recorded before a code is read, so with
 * the full record waits[n] is the state after n codes, not after n moves. An arrow takes two
 * codes, a letter one.
 */
#include "boxmove.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw/raster.h"
#include "keys/keys.h"
#include "support/session.h"

namespace wirebox {
namespace {

using test::extended;
using test::repeat;
using test::run_session;
using test::SessionResult;

using test::exit_message;

// The frame, and the starting box moved by (dx, dy) with 16-bit wrapping, as the drawing area
// clips them.
std::unique_ptr<Page> expected_picture(int dx, int dy) {
    // make_unique value-initialises the page, so pixels that no line touches are 0 and the whole
    // page can be compared.
    auto page = std::make_unique<Page>();
    // Both ends are inclusive: 540 by 250 pixels, viewport (0, 0) to (539, 249), which is why the
    // frame below ends at 539 and 249.
    const ClipRect area{50, 50, 589, 299};
    auto segment = [&](int x1, int y1, int x2, int y2, uint8_t color) {
        draw_line(*page, area, 50 + x1, 50 + y1, 50 + x2, 50 + y2, color);
    };
    // The frame goes first, so the box's colour 12 would win where the two cross.
    segment(0, 0, 539, 0, 11);
    segment(539, 0, 539, 249, 11);
    segment(539, 249, 0, 249, 11);
    segment(0, 249, 0, 0, 11);
    // Each coordinate wraps on its own: with dx 33000, 170 gives 33170, which becomes -32366. With
    // dx 32500 the left side stays at 32670 while 270 turns into -32766.
    auto x = [dx](int v) { return static_cast<int16_t>(v + dx); };
    auto y = [dy](int v) { return static_cast<int16_t>(v + dy); };
    const int fl = x(170), fr = x(270), bl = x(220), br = x(320);
    const int ft = y(100), fb = y(200), bt = y(70), bb = y(170);
    segment(fl, ft, fr, ft, 12);
    segment(fl, fb, fr, fb, 12);
    segment(fl, ft, fl, fb, 12);
    segment(fr, ft, fr, fb, 12);
    segment(bl, bt, br, bt, 12);
    segment(bl, bb, br, bb, 12);
    segment(bl, bt, bl, bb, 12);
    segment(br, bt, br, bb, 12);
    segment(fl, ft, bl, bt, 12);
    segment(fr, ft, br, bt, 12);
    segment(fl, fb, bl, bb, 12);
    segment(fr, fb, br, bb, 12);
    return page;
}

// Compares the stored page, margin included, and expects drawing and display to be on the same
// page at a wait. It does not look at wait.shown.
void expect_shows(const test::KeyWait& wait, int dx, int dy, int page) {
    EXPECT_EQ(wait.screen.visual_page, page);
    EXPECT_EQ(wait.screen.active_page, page);
    EXPECT_TRUE(wait.screen.pages[page] == *expected_picture(dx, dy))
        << "offset " << dx << "," << dy;
}

TEST(Boxmove, StartsWithFrameBoxAndMessage) {
    const SessionResult result = run_session(boxmove, {' '});
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 1u);
    const auto& start = result.waits[0];
    expect_shows(start, 0, 0, 0);
    // These three points are read from the shown image, which expect_shows leaves out: a frame
    // corner, the front rectangle's top left and the back rectangle's bottom right.
    EXPECT_EQ(pixel(start.shown, test::vx(0), test::vy(0)), 11);
    EXPECT_EQ(pixel(start.shown, test::vx(170), test::vy(100)), 12);
    EXPECT_EQ(pixel(start.shown, test::vx(320), test::vy(170)), 12);
    const ConsoleGrid& console = start.screen.console;
    EXPECT_EQ(test::console_row(console, 0).substr(0, exit_message.size()), exit_message);
    EXPECT_EQ(console.cursor_column(), 0);  // the message ends in a carriage return
    // The space bar as the first key: no page switch, page 1 never drawn.
    EXPECT_TRUE(std::all_of(start.screen.pages[1].begin(), start.screen.pages[1].end(),
                            [](uint8_t c) { return c == 0; }));
    // Ending on the space bar leaves the picture as it was at the last wait.
    EXPECT_TRUE(result.final_shown == start.shown);
}

TEST(Boxmove, MessageIsThirtyTwoBytesOfCodePage866) {
    EXPECT_EQ(exit_message.size() + 1, 32u);
}

TEST(Boxmove, EachArrowMovesThreePixelsOnTheHiddenPageThenShowsIt) {
    std::vector<uint8_t> keys;
    for (const uint8_t scan : {scan::right, scan::down, scan::left, scan::left, scan::up}) {
        const auto codes = extended(scan);
        keys.insert(keys.end(), codes.begin(), codes.end());
    }
    keys.push_back(' ');
    const SessionResult result = run_session(boxmove, keys);
    ASSERT_EQ(result.status, 0);
    // One wait per code: the leading 0 of each arrow changes nothing.
    struct Expected {
        size_t wait;
        int dx, dy, page;
    };
    // After k arrows the wait index is 2k and the page is k modulo 2. Wait 8 follows right, down,
    // left, left: dx is 3 - 3 - 3 = -3, dy is 3, and four moves lead back to page 0.
    for (const Expected e : {Expected{0, 0, 0, 0}, Expected{1, 0, 0, 0}, Expected{2, 3, 0, 1},
                             Expected{3, 3, 0, 1}, Expected{4, 3, 3, 0}, Expected{6, 0, 3, 1},
                             Expected{8, -3, 3, 0}, Expected{10, -3, 0, 1}}) {
        SCOPED_TRACE("wait " + std::to_string(e.wait));
        expect_shows(result.waits.at(e.wait), e.dx, e.dy, e.page);
    }
    // After one right arrow the picture was drawn on page 1 while page 0 kept the first one.
    EXPECT_TRUE(result.waits[2].screen.pages[0] == *expected_picture(0, 0));
    // Ten arrow codes and the space make eleven reads, hence eleven waits.
    EXPECT_EQ(result.waits.size(), 11u);
}

TEST(Boxmove, CapitalLettersActAsArrowsAndOtherKeysChangeNothing) {
    const std::vector<uint8_t> ignored = {'k', 'm', 'h', 'p', 'a', 13, 27, 3, 0, 0x4C, 0xFF, 0x8F};
    std::vector<uint8_t> keys = ignored;
    // The ASCII codes of M, P, K and H are 0x4D, 0x50, 0x4B and 0x48, the same as the second codes
    // of the right, down, left and up arrows.
    for (const uint8_t move : {'M', 'P', 'K', 'H', 'M', ' '}) {
        keys.push_back(move);
    }
    const SessionResult result = run_session(boxmove, keys);
    ASSERT_EQ(result.status, 0);
    // The bound is inclusive because waits[0] comes before the first ignored key and waits[size]
    // after the last one.
    for (size_t i = 0; i <= ignored.size(); ++i) {
        SCOPED_TRACE("after ignored key " + std::to_string(i));
        expect_shows(result.waits[i], 0, 0, 0);
        EXPECT_TRUE(std::all_of(result.waits[i].screen.pages[1].begin(),
                                result.waits[i].screen.pages[1].end(),
                                [](uint8_t c) { return c == 0; }));
    }
    const size_t n = ignored.size();
    expect_shows(result.waits[n + 1], 3, 0, 1);
    expect_shows(result.waits[n + 2], 3, 3, 0);
    expect_shows(result.waits[n + 3], 0, 3, 1);
    expect_shows(result.waits[n + 4], 0, 0, 0);
    expect_shows(result.waits[n + 5], 3, 0, 1);
}

TEST(Boxmove, AnExtendedKeyWithTheSpaceBarsCodeEnds) {
    // Alt+D arrives as 0, 0x20.
    const SessionResult result = run_session(boxmove, {'M', 0, scan::alt_d, 'M'});
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.input_ended);
    // The waits are those for M, 0 and 0x20; the last M is never read.
    EXPECT_EQ(result.waits.size(), 3u);
    EXPECT_TRUE(result.final_shown == result.waits.back().shown);
}

TEST(Boxmove, ABoxMovedOutOfTheAreaLeavesTheFrameAndComesBack) {
    auto keys = repeat({'M'}, 150);  // front left 620: wholly right of the area
    keys.push_back(' ');
    SessionResult out = run_session(boxmove, keys, 1);
    // The 1 passed to run_session leaves the wait after the last move at index 0. 150 moves of 3
    // give 450, and an even number of moves ends on page 0.
    expect_shows(out.waits[0], 450, 0, 0);
    // The loops stay one pixel inside the frame, which lies on 50 and on 589 and 299.
    for (int x = 51; x < 589; ++x) {
        for (int y = 51; y < 299; ++y) {
            ASSERT_EQ(pixel(out.waits[0].shown, x, y), 0) << x << "," << y;
        }
    }
    auto back = repeat({'M'}, 150);
    const auto left = repeat({'K'}, 150);
    back.insert(back.end(), left.begin(), left.end());
    back.push_back(' ');
    const SessionResult returned = run_session(boxmove, back, 1);
    expect_shows(returned.waits[0], 0, 0, 0);
}

TEST(Boxmove, CoordinatesWrapAtTheSixteenBitLimitAndComeBack) {
    // 11000 moves of 3 give 33000, past the 16-bit limit of 32767. The count is even, so the
    // result is on page 0.
    auto keys = repeat({'M'}, 11000);
    keys.push_back(' ');
    const SessionResult far = run_session(boxmove, keys, 0);
    EXPECT_TRUE(far.final_screen.pages[0] == *expected_picture(33000, 0));

    // Going up, the front top 100 - 33000 = -32900 wraps to 32636; going down, 32636 + 33000 =
    // 65636 wraps back to 100.
    auto there_and_back = repeat({'H'}, 11000);
    const auto down = repeat({'P'}, 11000);
    there_and_back.insert(there_and_back.end(), down.begin(), down.end());
    there_and_back.push_back(' ');
    const SessionResult back = run_session(boxmove, there_and_back, 0);
    EXPECT_TRUE(back.final_screen.pages[0] == *expected_picture(0, 0));
}

TEST(Boxmove, EndOfInputEndsTheSession) {
    const SessionResult result = run_session(boxmove, {'M'});
    EXPECT_TRUE(result.input_ended);
    // One wait took the M, the second found no more input.
    EXPECT_EQ(result.waits.size(), 2u);
}

}  // namespace
}  // namespace wirebox
