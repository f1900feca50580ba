#include "cuberot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/raster.h"
#include "keys/keys.h"
#include "session/graphics_session.h"
#include "session/test_hooks.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/session.h"

namespace wirebox {
namespace {

using test::extended;
using test::repeat;
using test::run_session;
using test::SessionResult;

using test::exit_message;

// Code page 866: the Cyrillic letters on the a, s, w and z keys, small and capital.
const std::vector<uint8_t> cyrillic_asw_z = {0xE4, 0xEB, 0xE6, 0xEF, 0x94, 0x9B, 0x96, 0x9F};

// The cube's twelve edges at its vertices' x and y, as the drawing area clips them.
std::unique_ptr<Page> picture_of(const CubeModel& cube, uint8_t color) {
    auto page = std::make_unique<Page>();
    const ClipRect area{50, 50, 589, 299};
    const int edges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const CubeVertex& a = cube.vertices[e[0]];
        const CubeVertex& b = cube.vertices[e[1]];
        draw_line(*page, area, 50 + a.x, 50 + a.y, 50 + b.x, 50 + b.y, color);
    }
    return page;
}

// What one key code does to the model.
void act(CubeModel& cube, uint8_t key) {
    const CubeCenter center = cubecenter(cube);
    switch (key) {
        case 72:
            rotatecube(cube, CubeAxis::x, center);
            break;
        case 77:
            rotatecube(cube, CubeAxis::z, center);
            break;
        case 75:
            rotatecube(cube, CubeAxis::y, center);
            break;
        case 97:
            movecube(cube, -3, 0);
            break;
        case 115:
            movecube(cube, 3, 0);
            break;
        case 119:
            movecube(cube, 0, -3);
            break;
        case 122:
            movecube(cube, 0, 3);
            break;
        default:
            break;
    }
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

bool blank(const Page& page) {
    return std::all_of(page.begin(), page.end(), [](uint8_t c) { return c == 0; });
}

TEST(Cuberot, StartsWithOneSquareInLightRedAndTheMessage) {
    const SessionResult result = run_session(cuberot, {' '});
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 1u);
    const test::KeyWait& start = result.waits[0];
    EXPECT_EQ(start.screen.visual_page, 0);
    EXPECT_EQ(start.screen.active_page, 0);
    EXPECT_TRUE(start.screen.pages[0] == *picture_of(startingcube, 12));
    // Both faces fall on the square (170, 100)-(270, 200); the connecting edges are its corners.
    const Page& shown = start.screen.pages[0];
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 12), 400);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 640 * 350 - 400);
    for (const auto& [x, y] :
         {std::pair{170, 100}, {270, 100}, {170, 200}, {270, 200}, {220, 100}, {170, 150}}) {
        EXPECT_EQ(pixel(start.shown, test::vx(x), test::vy(y)), 12) << x << "," << y;
    }
    EXPECT_EQ(pixel(start.shown, test::vx(220), test::vy(150)), 0);
    EXPECT_EQ(test::console_row(start.screen.console, 0).substr(0, exit_message.size()),
              exit_message);
    EXPECT_EQ(start.screen.console.cursor_column(), 0);  // the message ends in a carriage return
    // The space bar at once: no new picture, page 1 never drawn.
    EXPECT_TRUE(blank(start.screen.pages[1]));
    EXPECT_TRUE(result.final_shown == start.shown);
}

TEST(Cuberot, TheUpArrowRedrawsOnceUnchangedThenTurnsAboutX) {
    const SessionResult result = run_session(cuberot, join({extended(scan::up), {' '}}));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 3u);
    // The leading 0: the same cube in light green on page 1, the first picture kept on page 0.
    const test::KeyWait& first = result.waits[1];
    EXPECT_EQ(first.screen.visual_page, 1);
    EXPECT_TRUE(first.screen.pages[1] == *picture_of(startingcube, 10));
    EXPECT_TRUE(first.screen.pages[0] == *picture_of(startingcube, 12));
    // The scan code: vertices 0-3 at y 95 and 194, vertices 4-7 at 105 and 204, on page 0.
    const test::KeyWait& second = result.waits[2];
    EXPECT_EQ(second.screen.visual_page, 0);
    EXPECT_EQ(second.screen.active_page, 0);
    for (const int y : {95, 194, 105, 204}) {
        EXPECT_EQ(pixel(second.shown, test::vx(220), test::vy(y)), 10) << y;
    }
    EXPECT_EQ(pixel(second.shown, test::vx(220), test::vy(100)), 0);
    EXPECT_EQ(pixel(second.shown, test::vx(220), test::vy(200)), 0);
    CubeModel turned = startingcube;
    rotatecube(turned, CubeAxis::x, {220, 150, 100});
    EXPECT_TRUE(second.screen.pages[0] == *picture_of(turned, 10));
    EXPECT_TRUE(second.screen.pages[1] == *picture_of(startingcube, 10));
}

// Every code of the script, as the model says it acts, at every key wait: the new picture on the
// page not shown before, the previous one kept on the other page.
TEST(Cuberot, EveryKeyWaitShowsTheModelsPictureOnAlternatePages) {
    const std::vector<uint8_t> keys = join({
        extended(scan::up),
        extended(scan::right),
        extended(scan::left),
        extended(scan::down),
        {'H', 'M', 'K', 'a', 's', 'w', 'z', 'w', 'w', 'a'},
        {'A', 'S', 'W', 'Z', 'h', 'm', 'k', 'P', 0, 13, 27, 0x7F, 0x80, 0xFF},
        cyrillic_asw_z,
        {0, 'z', 0, 's', 'K', 'K', 'M', 'H', ' '},
    });
    const SessionResult result = run_session(cuberot, keys);
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), keys.size());
    CubeModel cube = startingcube;
    std::unique_ptr<Page> previous = picture_of(cube, 12);
    for (size_t i = 1; i < result.waits.size(); ++i) {
        SCOPED_TRACE("wait " + std::to_string(i) + " after code " + std::to_string(keys[i - 1]));
        act(cube, keys[i - 1]);
        const Screen& screen = result.waits[i].screen;
        const int page = static_cast<int>(i % 2);
        ASSERT_EQ(screen.visual_page, page);
        ASSERT_EQ(screen.active_page, page);
        std::unique_ptr<Page> expected = picture_of(cube, 10);
        EXPECT_TRUE(screen.pages[page] == *expected);
        EXPECT_TRUE(screen.pages[1 - page] == *previous);
        previous = std::move(expected);
    }
    EXPECT_TRUE(result.final_shown == result.waits.back().shown);
}

TEST(Cuberot, LettersHMKTurnLikeTheArrows) {
    const SessionResult letters = run_session(cuberot, {'H', 'M', 'K', 'K', 'H', ' '});
    const SessionResult arrows = run_session(cuberot, join({extended(scan::up),
                                                            extended(scan::right),
                                                            extended(scan::left),
                                                            extended(scan::left),
                                                            extended(scan::up),
                                                            {' '}}));
    ASSERT_EQ(letters.waits.size(), 6u);
    ASSERT_EQ(arrows.waits.size(), 11u);
    for (size_t i = 1; i < letters.waits.size(); ++i) {
        SCOPED_TRACE("turn " + std::to_string(i));
        // Each arrow is two passes, so its picture lands on the page the letter's did not.
        EXPECT_EQ(letters.waits[i].screen.pages[i % 2], arrows.waits[2 * i].screen.pages[0]);
        EXPECT_EQ(arrows.waits[2 * i].screen.visual_page, 0);
    }
    CubeModel cube = startingcube;
    for (const uint8_t key : {'H', 'M', 'K', 'K', 'H'}) {
        act(cube, key);
    }
    EXPECT_TRUE(letters.waits.back().screen.pages[1] == *picture_of(cube, 10));
}

TEST(Cuberot, CapitalsCyrillicLettersAndOtherCodesChangeNothing) {
    // Bytes above 127 are negative characters: those 128 above a key's code match nothing,
    // the Cyrillic small a (160 = 128 + 32) included.
    const std::vector<uint8_t> ignored = join({{'A', 'S', 'W', 'Z', 'P', 0, 80, 0x80, 0xFF, 0xA0,
                                                0xC8, 0xCB, 0xCD, 0xE1, 0xF3, 0xF7, 0xFA},
                                               cyrillic_asw_z});
    const SessionResult result = run_session(cuberot, join({ignored, {' '}}));
    ASSERT_EQ(result.waits.size(), ignored.size() + 1);
    const std::unique_ptr<Page> unchanged = picture_of(startingcube, 10);
    for (size_t i = 1; i < result.waits.size(); ++i) {
        SCOPED_TRACE("after code " + std::to_string(ignored[i - 1]));
        EXPECT_EQ(result.waits[i].screen.visual_page, static_cast<int>(i % 2));
        EXPECT_TRUE(result.waits[i].screen.pages[i % 2] == *unchanged);
    }
}

TEST(Cuberot, TheMessageIsWrittenBeforeEveryKeyRead) {
    EXPECT_EQ(exit_message.size() + 1, 32u);
    // The console is wiped at each wait, so each wait shows only what was written since the last.
    auto wiping = [] {
        auto record = hooks().on_key_wait;
        hooks().on_key_wait = [record](const Screen& screen) {
            record(screen);
            session().change_elsewhere([](Screen& changed) { changed.console = ConsoleGrid{}; });
        };
        return cuberot();
    };
    const SessionResult result =
        run_session(wiping, join({extended(scan::right), {'a', 'Q', ' '}}));
    ASSERT_EQ(result.waits.size(), 5u);
    for (size_t i = 0; i < result.waits.size(); ++i) {
        SCOPED_TRACE("wait " + std::to_string(i));
        const ConsoleGrid& console = result.waits[i].screen.console;
        EXPECT_EQ(test::console_row(console, 0),
                  exit_message + std::string(80 - exit_message.size(), ' '));
        EXPECT_EQ(console.cursor_column(), 0);
        EXPECT_EQ(console.cursor_row(), 0);
    }
}

TEST(Cuberot, TheSpaceBarEndsAtOnceEvenAsAnExtendedKeysSecondByte) {
    for (const auto& keys :
         {std::vector<uint8_t>{'a', ' ', 'a'}, std::vector<uint8_t>{'a', 0, 32, 'a'}}) {
        const SessionResult result = run_session(cuberot, keys);
        EXPECT_EQ(result.status, 0);
        EXPECT_FALSE(result.input_ended);
        ASSERT_EQ(result.waits.size(), keys.size() - 1);
        EXPECT_TRUE(result.final_shown == result.waits.back().shown);
    }
}

TEST(Cuberot, ACubeMovedOutOfTheAreaIsCutAndComesBackWhole) {
    // 35 moves up take the top face to y = -5, above the drawing area; the model keeps it.
    const SessionResult result =
        run_session(cuberot, join({repeat({'w'}, 35), repeat({'z'}, 35), {' '}}));
    ASSERT_EQ(result.waits.size(), 71u);
    CubeModel up = startingcube;
    movecube(up, 0, -105);
    const test::KeyWait& out = result.waits[35];
    EXPECT_TRUE(out.screen.pages[1] == *picture_of(up, 10));
    EXPECT_EQ(pixel(out.shown, test::vx(170), test::vy(0)), 10);
    EXPECT_EQ(pixel(out.shown, test::vx(220), test::vy(0)), 0);
    EXPECT_EQ(pixel(out.shown, test::vx(220), test::vy(95)), 10);
    EXPECT_TRUE(result.waits[70].screen.pages[0] == *picture_of(startingcube, 10));
}

TEST(Cuberot, TheProgramRunsHeadlessWithSnapshotsOfEachPicture) {
    const test::Scratch scratch;
    const std::string dir = scratch.path().string();
    const std::string keys = std::string("H\0M", 3) + "s ";
    const test::ProcessResult run = test::run_program(
        "cuberot", keys, {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir}});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> codes(keys.begin(), keys.end());
    const SessionResult session = run_session(cuberot, codes);
    ASSERT_EQ(session.waits.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/%08u.png", static_cast<unsigned>(i + 1));
        const test::PngImage image = test::read_png(dir + name);
        ASSERT_TRUE(image.ok) << name;
        EXPECT_TRUE(image.pixels == session.waits[i].shown) << name;
    }
    EXPECT_TRUE(test::read_png(dir + "/00000006.png").ok);  // at the end
    EXPECT_FALSE(test::read_png(dir + "/00000007.png").ok);
}

}  // namespace
}  // namespace wirebox
