#include "cuberot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The eight vertices' x and y, the only coordinates drawn. Turned cubes are written out from the
// model's worked examples, never computed here, so that no test shares the program's arithmetic.
using Corners = std::array<std::pair<int, int>, 8>;

// clang-format off
const Corners start =       {{{170, 100}, {270, 100}, {170, 200}, {270, 200},
                              {170, 100}, {270, 100}, {170, 200}, {270, 200}}};
const Corners after_x =     {{{170,  95}, {270,  95}, {170, 194}, {270, 194},
                              {170, 105}, {270, 105}, {170, 204}, {270, 204}}};
const Corners after_z =     {{{175,  95}, {274, 105}, {165, 194}, {264, 204},
                              {175,  95}, {274, 105}, {165, 194}, {264, 204}}};
const Corners after_y =     {{{175, 100}, {274, 100}, {175, 200}, {274, 200},
                              {165, 100}, {264, 100}, {165, 200}, {264, 200}}};
// The second turn starts from the centre (220, 149, 99), taken afresh.
const Corners after_two_x = {{{170,  90}, {270,  90}, {170, 188}, {270, 188},
                              {170, 110}, {270, 110}, {170, 208}, {270, 208}}};
// About one full turn: every truncation has lost a fraction.
const Corners after_63_x =  {{{170,  72}, {270,  72}, {170, 165}, {270, 165},
                              {170,  64}, {270,  64}, {170, 162}, {270, 162}}};
// clang-format on

// A move is a plain shift of every vertex.
Corners moved(Corners corners, int dx, int dy) {
    for (auto& [x, y] : corners) {
        x += dx;
        y += dy;
    }
    return corners;
}

// The twelve edges, each from the first vertex of its pair, as the drawing area clips them.
std::unique_ptr<Page> picture_of(const Corners& corners, uint8_t color) {
    auto page = std::make_unique<Page>();
    const ClipRect area{50, 50, 589, 299};
    const int edges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const auto [x1, y1] = corners[e[0]];
        const auto [x2, y2] = corners[e[1]];
        draw_line(*page, area, 50 + x1, 50 + y1, 50 + x2, 50 + y2, color);
    }
    return page;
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
    const test::KeyWait& first = result.waits[0];
    EXPECT_EQ(first.screen.visual_page, 0);
    EXPECT_EQ(first.screen.active_page, 0);
    EXPECT_TRUE(first.screen.pages[0] == *picture_of(start, 12));
    // Both faces fall on the square (170, 100)-(270, 200); the connecting edges are its corners.
    const Page& shown = first.screen.pages[0];
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 12), 400);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 640 * 350 - 400);
    for (const auto& [x, y] :
         {std::pair{170, 100}, {270, 100}, {170, 200}, {270, 200}, {220, 100}, {170, 150}}) {
        EXPECT_EQ(pixel(first.shown, test::vx(x), test::vy(y)), 12) << x << "," << y;
    }
    EXPECT_EQ(pixel(first.shown, test::vx(220), test::vy(150)), 0);
    EXPECT_EQ(test::console_row(first.screen.console, 0).substr(0, exit_message.size()),
              exit_message);
    EXPECT_EQ(first.screen.console.cursor_column(), 0);  // the message ends in a carriage return
    // The space bar at once: no new picture, page 1 never drawn.
    EXPECT_TRUE(blank(first.screen.pages[1]));
    EXPECT_TRUE(result.final_shown == first.shown);
}

TEST(Cuberot, TheUpArrowRedrawsOnceUnchangedThenTurnsAboutX) {
    const SessionResult result = run_session(cuberot, join({extended(scan::up), {' '}}));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 3u);
    // The leading 0: the same cube in light green on page 1, the first picture kept on page 0.
    const test::KeyWait& first = result.waits[1];
    EXPECT_EQ(first.screen.visual_page, 1);
    EXPECT_TRUE(first.screen.pages[1] == *picture_of(start, 10));
    EXPECT_TRUE(first.screen.pages[0] == *picture_of(start, 12));
    // The scan code: vertices 0-3 at y 95 and 194, vertices 4-7 at 105 and 204, on page 0.
    const test::KeyWait& second = result.waits[2];
    EXPECT_EQ(second.screen.visual_page, 0);
    EXPECT_EQ(second.screen.active_page, 0);
    for (const int y : {95, 194, 105, 204}) {
        EXPECT_EQ(pixel(second.shown, test::vx(220), test::vy(y)), 10) << y;
    }
    EXPECT_EQ(pixel(second.shown, test::vx(220), test::vy(100)), 0);
    EXPECT_EQ(pixel(second.shown, test::vx(220), test::vy(200)), 0);
    EXPECT_TRUE(second.screen.pages[0] == *picture_of(after_x, 10));
    EXPECT_TRUE(second.screen.pages[1] == *picture_of(start, 10));
}

// Every byte alone after the first picture: the key table's action, or none. Bytes above 127 are
// negative characters, so those 128 above an acting key's code match nothing.
TEST(Cuberot, EachByteActsAsTheKeyTableSays) {
    struct Row {
        uint8_t code;
        Corners after;
    };
    std::vector<Row> rows = {
        {72, after_x},
        {77, after_z},
        {75, after_y},
        {'a', moved(start, -3, 0)},
        {'s', moved(start, 3, 0)},
        {'w', moved(start, 0, -3)},
        {'z', moved(start, 0, 3)},
    };
    const std::vector<uint8_t> ignored =
        join({{'A',  'S',  'W',  'Z',  'h',  'm',  'k',  'P',  0,    13,   27,
               0x7F, 0x80, 0xFF, 0xA0, 0xC8, 0xCB, 0xCD, 0xE1, 0xF3, 0xF7, 0xFA},
              cyrillic_asw_z});
    for (const uint8_t code : ignored) {
        rows.push_back({code, start});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code));
        const SessionResult result = run_session(cuberot, {row.code, ' '});
        ASSERT_EQ(result.status, 0);
        ASSERT_EQ(result.waits.size(), 2u);
        const Screen& screen = result.waits[1].screen;
        EXPECT_EQ(screen.visual_page, 1);
        EXPECT_EQ(screen.active_page, 1);
        EXPECT_TRUE(screen.pages[1] == *picture_of(row.after, 10));
        EXPECT_TRUE(screen.pages[0] == *picture_of(start, 12));
    }
}

// A run of keys, each wait's cube written out: the new picture on the page not shown before, the
// previous one kept on the other page. The second turn about x needs the centre taken afresh; the
// moves after it start from where the turns left the cube.
TEST(Cuberot, EveryKeyWaitShowsItsPictureOnAlternatePages) {
    struct Step {
        std::vector<uint8_t> codes;  // all but the last change nothing
        Corners after;
    };
    const Corners two_x = after_two_x;
    const std::vector<Step> steps = {
        {{0}, start},
        {{72}, after_x},
        {{0, 'H'}, two_x},
        {{'a'}, moved(two_x, -3, 0)},
        {{'s'}, two_x},
        {{'w'}, moved(two_x, 0, -3)},
        {{'z'}, two_x},
        {{'w'}, moved(two_x, 0, -3)},
        {{'w'}, moved(two_x, 0, -6)},
        {{'a'}, moved(two_x, -3, -6)},
        {join({{'A', 'S', 'W', 'Z', 'h', 'm', 'k', 'P', 0, 13, 27, 0x7F, 0x80, 0xFF},
               cyrillic_asw_z}),
         moved(two_x, -3, -6)},
        {{0, 'z'}, moved(two_x, -3, -3)},
        {{0, 's'}, moved(two_x, 0, -3)},
    };
    std::vector<uint8_t> keys;
    std::vector<const Corners*> expected = {&start};
    for (const Step& step : steps) {
        keys.insert(keys.end(), step.codes.begin(), step.codes.end());
        for (size_t i = 0; i + 1 < step.codes.size(); ++i) {
            expected.push_back(expected.back());
        }
        expected.push_back(&step.after);
    }
    keys.push_back(' ');
    const SessionResult result = run_session(cuberot, keys);
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), keys.size());
    std::unique_ptr<Page> previous = picture_of(start, 12);
    for (size_t i = 1; i < result.waits.size(); ++i) {
        SCOPED_TRACE("wait " + std::to_string(i) + " after code " + std::to_string(keys[i - 1]));
        const Screen& screen = result.waits[i].screen;
        const int page = static_cast<int>(i % 2);
        ASSERT_EQ(screen.visual_page, page);
        ASSERT_EQ(screen.active_page, page);
        std::unique_ptr<Page> picture = picture_of(*expected[i], 10);
        EXPECT_TRUE(screen.pages[page] == *picture);
        EXPECT_TRUE(screen.pages[1 - page] == *previous);
        previous = std::move(picture);
    }
    EXPECT_TRUE(result.final_shown == result.waits.back().shown);
}

TEST(Cuberot, SixtyThreeTurnsAboutXCreepTowardTheOrigin) {
    const SessionResult result = run_session(cuberot, join({repeat({'H'}, 63), {' '}}), 1);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.final_screen.visual_page, 1);
    EXPECT_TRUE(result.final_screen.pages[1] == *picture_of(after_63_x, 10));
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
        // Every one of them turned the cube.
        EXPECT_FALSE(letters.waits[i].screen.pages[i % 2] ==
                     letters.waits[i - 1].screen.pages[(i - 1) % 2]);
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
    const test::KeyWait& out = result.waits[35];
    EXPECT_TRUE(out.screen.pages[1] == *picture_of(moved(start, 0, -105), 10));
    EXPECT_EQ(pixel(out.shown, test::vx(170), test::vy(0)), 10);
    EXPECT_EQ(pixel(out.shown, test::vx(220), test::vy(0)), 0);
    EXPECT_EQ(pixel(out.shown, test::vx(220), test::vy(95)), 10);
    EXPECT_TRUE(result.waits[70].screen.pages[0] == *picture_of(start, 10));
}

// The built program: each snapshot shows the message line over the picture the model gives.
TEST(Cuberot, TheProgramRunsHeadlessWithSnapshotsOfEachPicture) {
    const test::Scratch scratch;
    const std::string dir = scratch.path().string();
    const std::string keys = std::string("H\0H", 3) + "s ";
    const test::ProcessResult run = test::run_program(
        "cuberot", keys, {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir}});
    EXPECT_EQ(run.status, 0) << run.err;
    const Corners moved_right = moved(after_two_x, 3, 0);
    const struct {
        const Corners& corners;
        uint8_t color;
    } pictures[] = {{start, 12},       {after_x, 10},     {after_x, 10},
                    {after_two_x, 10}, {moved_right, 10}, {moved_right, 10}};
    const SessionResult session = run_session(cuberot, {' '});
    ASSERT_EQ(session.waits.size(), 1u);
    const Page& message_line = session.waits[0].shown;
    for (size_t i = 0; i < std::size(pictures); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/%08u.png", static_cast<unsigned>(i + 1));
        const test::PngImage image = test::read_png(dir + name);
        ASSERT_TRUE(image.ok) << name;
        const std::unique_ptr<Page> expected = picture_of(pictures[i].corners, pictures[i].color);
        const size_t message_end = size_t{cell_height_px} * screen_width_px;
        EXPECT_TRUE(std::equal(image.pixels.begin() + message_end, image.pixels.end(),
                               expected->begin() + message_end))
            << name;
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.begin() + message_end,
                               message_line.begin()))
            << name << ": the message line";
    }
    EXPECT_FALSE(test::read_png(dir + "/00000007.png").ok);
}

}  // namespace
}  // namespace wirebox
