// boxfaces, driven through whole sessions on scripted keys and checked picture by picture
// against pictures drawn here from the box's geometry.
#include "boxfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/fill_patterns.h"
#include "draw/raster.h"
#include "draw/text.h"
#include "graphics.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/session.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

using test::run_session;
using test::vx;
using test::vy;

// Bounds in screen pixels, both ends included. The frame uses them directly, while the corners are
// in coordinates of their own and go through vx and vy on the way to the page.
const ClipRect viewport{50, 50, 589, 299};

struct Point {
    int x, y;
};

// The corners abcd form a square with sides of 100, and efgh is the same square moved 50 right and
// 30 up: a at (170, 100) gives e at (220, 70). An unknown label fails the test but lets it run on
// with (0, 0).
Point corner(char label) {
    switch (label) {
        case 'a':
            return {170, 100};
        case 'b':
            return {270, 100};
        case 'c':
            return {170, 200};
        case 'd':
            return {270, 200};
        case 'e':
            return {220, 70};
        case 'f':
            return {320, 70};
        case 'g':
            return {220, 170};
        case 'h':
            return {320, 170};
    }
    ADD_FAILURE() << "no corner " << label;
    return {0, 0};
}

using Edges = std::vector<std::string>;
// Two corner letters to an edge: four edges of the square abcd, four of efgh, then the four that
// join them. The first letter is where the line starts.
const Edges all_edges = {"ab", "cd", "ac", "bd", "ef", "gh", "eg", "fh", "ae", "bf", "cg", "dh"};

void draw_edges(Page& page, const Edges& edges, uint8_t color) {
    for (const std::string& e : edges) {
        const Point from = corner(e[0]), to = corner(e[1]);
        draw_line(page, viewport, vx(from.x), vy(from.y), vx(to.x), vy(to.y), color);
    }
}

// A label's text starts 10 pixels left of and above its corner; the tests that look for label
// pixels count from the same offset.
void draw_labels(Page& page, const std::string& labels, uint8_t color) {
    for (const char label : labels) {
        const Point at = corner(label);
        draw_text(page, viewport, vx(at.x - 10), vy(at.y - 10), std::string(1, label), color);
    }
}

void draw_frame(Page& page) {
    draw_line(page, viewport, 50, 50, 589, 50, 11);
    draw_line(page, viewport, 589, 50, 589, 299, 11);
    draw_line(page, viewport, 589, 299, 50, 299, 11);
    draw_line(page, viewport, 50, 299, 50, 50, 11);
}

// The picture expected at each question. Where shapes meet, the later one wins, so the order of
// frame, edges and labels is part of the expectation.
std::unique_ptr<Page> question_picture() {
    auto page = std::make_unique<Page>();
    draw_frame(*page);
    draw_edges(*page, all_edges, 12);
    draw_labels(*page, "abcdefgh", 11);
    return page;
}

struct Face {
    std::string corners;  // in order around the face (the left face aceg is acge)
    uint8_t color;
};

// What one answer should produce. `drawn` and `left_out` together make up the twelve edges, with
// `left_out` holding the three that meet at `hidden`, and `labels` names the other seven corners.
// The view is drawn first; `pattern`, `faces` and `label_color` matter only once it is filled.
struct View {
    uint8_t answer;
    char hidden;
    Edges drawn;
    Edges left_out;
    std::string labels;
    int16_t pattern;
    std::vector<Face> faces;
    uint8_t label_color;
};

// Corner g is hidden, so gh, eg and cg are left out and the filled faces are the three that do not
// touch g.
const View view1 = {'1',
                    'g',
                    {"ab", "cd", "ac", "bd", "ef", "fh", "ae", "bf", "dh"},
                    {"gh", "eg", "cg"},
                    "abcdefh",
                    LINE_FILL,
                    {{"abdc", 13}, {"bdhf", 14}, {"abfe", 11}},
                    4};
// Here b is hidden: ab, bd and bf are left out, and none of the three faces contains b.
const View view2 = {'2',
                    'b',
                    {"cd", "ac", "ef", "gh", "eg", "fh", "ae", "cg", "dh"},
                    {"ab", "bd", "bf"},
                    "acdefgh",
                    LTSLASH_FILL,
                    {{"cdhg", 10}, {"efhg", 14}, {"acge", 11}},
                    15};

std::unique_ptr<Page> view_picture(const View& view) {
    auto page = std::make_unique<Page>();
    draw_edges(*page, view.drawn, 12);
    draw_labels(*page, view.labels, 11);
    draw_frame(*page);
    return page;
}

// The pixels strictly inside a face: in each column between its outermost corners, those
// between the face's own edge pixels. Every edge is horizontal, vertical or has one pixel a
// column, so this is exactly what a four-way fill bounded by the edges reaches.
std::vector<std::pair<int, int>> inner_pixels(const std::string& face) {
    // The outline gets a page of its own, so that no other edge or label can be taken for the
    // face's border.
    auto outline = std::make_unique<Page>();
    int left = screen_width_px, right = 0;
    for (size_t i = 0; i < face.size(); ++i) {
        // The remainder closes the outline: "abdc" gives ab, bd, dc and finally ca.
        const Point from = corner(face[i]), to = corner(face[(i + 1) % face.size()]);
        draw_line(*outline, viewport, vx(from.x), vy(from.y), vx(to.x), vy(to.y), 1);
        left = std::min(left, vx(from.x));
        right = std::max(right, vx(from.x));
    }
    std::vector<std::pair<int, int>> inner;
    for (int x = left + 1; x < right; ++x) {
        // These starting values leave the range below empty for a column without edge pixels.
        int top = screen_height_px, bottom = -1;
        for (int y = 0; y < screen_height_px; ++y) {
            if (pixel(*outline, x, y) == 1) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        for (int y = top + 1; y < bottom; ++y) {
            inner.push_back({x, y});
        }
    }
    return inner;
}

// Starts from the unfilled view and replaces every inner pixel of each face by the pattern's
// colour at that place. The faces of a view meet only at their edges, so their order does not
// matter. The labels come last because the fill covers those lying inside a face.
std::unique_ptr<Page> filled_picture(const View& view) {
    auto page = view_picture(view);
    for (const Face& face : view.faces) {
        const FillStyle style{view.pattern, face.color};
        for (const auto& [x, y] : inner_pixels(face.corners)) {
            pixel(*page, x, y) = pattern_color(style, x, y);
        }
    }
    draw_labels(*page, view.labels, view.label_color);
    return page;
}

// Gives one byte per character, so the size of the result is also the number of console columns it
// takes.
std::string cp866(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        out += static_cast<char>(unicode_to_cp866(c));
    }
    return out;
}

// With its closing blank this is 63 characters long, which is the cursor column expect_question
// looks for.
const std::string question =
    cp866(U"Задайте лицевую грань    1.abcd   2.efgh  3.Выход   (1/2/3)? : ");
const std::string filling = cp866(U"Закрашивание - любая клавиша");
const std::string anykey = cp866(U"Нажмите любую клавишу");

// The message line holds `text` in light grey and, when an earlier message was blanked, black
// blanks to its end.
void expect_message_line(const ConsoleGrid& console, const std::string& text, bool blanked) {
    EXPECT_EQ(test::console_row(console, 0),
              text + std::string(console_columns - text.size(), ' '));
    for (int column = 0; column < console_columns; ++column) {
        const ConsoleCell& cell = console.cell(column, 0);
        if (column < static_cast<int>(text.size())) {
            EXPECT_EQ(cell.attr, 7) << column;
        } else if (blanked) {
            // Blanked cells must have been written with attribute 0; without `blanked`, only the
            // characters past the text are compared, not their attributes.
            EXPECT_TRUE(cell.written && cell.attr == 0) << column;
        }
    }
    EXPECT_EQ(console.cursor_row(), 0);
}

// The question must be on the page that is both written to and shown: page 0 at the start, page 1
// once a view has been drawn. `blanked` is false only for the first question of a session, when no
// earlier message has been wiped.
void expect_question(const test::KeyWait& wait, int page, bool blanked = true) {
    EXPECT_EQ(wait.screen.active_page, page);
    EXPECT_EQ(wait.screen.visual_page, page);
    EXPECT_TRUE(wait.screen.pages[page] == *question_picture());
    expect_message_line(wait.screen.console, question, blanked);
    EXPECT_EQ(wait.screen.console.cursor_column(), 63);
}

void expect_view_drawn(const test::KeyWait& wait, const View& view) {
    EXPECT_EQ(wait.screen.active_page, 1);
    EXPECT_EQ(wait.screen.visual_page, 1);
    EXPECT_TRUE(wait.screen.pages[1] == *view_picture(view));
    expect_message_line(wait.screen.console, filling, true);
    // The cursor stands at the start of the line although the message is there, unlike at the
    // question, where it stands after the text.
    EXPECT_EQ(wait.screen.console.cursor_column(), 0);
}

void expect_view_filled(const test::KeyWait& wait, const View& view) {
    EXPECT_EQ(wait.screen.visual_page, 1);
    EXPECT_TRUE(wait.screen.pages[1] == *filled_picture(view));
    expect_message_line(wait.screen.console, anykey, true);
}

TEST(Boxfaces, AsksOnTheFullBoxAndEndsAtOnceOnThree) {
    const auto result = run_session(boxfaces, {'3'});
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 1u);
    expect_question(result.waits[0], 0, false);
    // Ending at the first question must leave page 1 untouched.
    for (const uint8_t p : result.waits[0].screen.pages[1]) {
        ASSERT_EQ(p, 0);
    }
    // The question was blanked after the answer: the message line is black at the end.
    for (int y = 0; y < cell_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            ASSERT_EQ(pixel(result.final_shown, x, y), 0) << x << "," << y;
        }
    }
}

TEST(Boxfaces, FaceShapesHaveTheirInnerPixels) {
    // Sides of 100 pixels leave 99 columns and 99 rows strictly between the edges.
    EXPECT_EQ(inner_pixels("abdc").size(), 99u * 99u);
    EXPECT_EQ(inner_pixels("efhg").size(), 99u * 99u);
    // The seeds lie inside their faces.
    const auto inside = [](const std::string& face, int x, int y) {
        for (const auto& p : inner_pixels(face)) {
            // inner_pixels gives page coordinates, so the seed has to be converted before
            // comparing.
            if (p == std::pair{vx(x), vy(y)}) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inside("bdhf", 280, 150));
    EXPECT_TRUE(inside("abfe", 220, 90));
    EXPECT_TRUE(inside("cdhg", 220, 180));
    EXPECT_TRUE(inside("acge", 200, 90));
}

TEST(Boxfaces, EachViewLeavesOutItsHiddenCornerThenFillsItsThreeFaces) {
    for (const View& view : {view1, view2}) {
        SCOPED_TRACE(view.answer);
        // waits[i] is the screen at the moment key i is asked for. The answer is taken at the
        // question, the space at the drawn view, 'x' at the filled one and '3' at the next
        // question, which makes four waits.
        const auto result = run_session(boxfaces, {view.answer, ' ', 'x', '3'});
        EXPECT_EQ(result.status, 0);
        ASSERT_EQ(result.waits.size(), 4u);
        expect_view_drawn(result.waits[1], view);
        expect_view_filled(result.waits[2], view);
        expect_question(result.waits[3], 1);
        for (const auto& wait : result.waits) {
            EXPECT_TRUE(wait.screen.pages[0] == *question_picture());
        }

        // Said once more directly: the hidden corner's label and the parts of its three edges
        // that no drawn edge covers are nowhere in the view.
        const Page& drawn = result.waits[1].screen.pages[1];
        const Point hidden = corner(view.hidden);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Colour 11 is the labels' colour before the fill, so a single such pixel in this
                // 8 by 8 cell would mean the hidden corner had been labelled.
                EXPECT_NE(pixel(drawn, vx(hidden.x - 10 + x), vy(hidden.y - 10 + y)), 11);
            }
        }
        auto left_out = std::make_unique<Page>();
        draw_edges(*left_out, view.left_out, 1);
        auto kept = std::make_unique<Page>();
        draw_edges(*kept, view.drawn, 1);
        int missing = 0;
        for (size_t i = 0; i < left_out->size(); ++i) {
            // Pixels shared with a drawn edge are passed over, since they are rightly lit in the
            // view.
            if ((*left_out)[i] == 1 && (*kept)[i] == 0) {
                EXPECT_EQ(drawn[i], 0);
                ++missing;
            }
        }
        // Makes sure the loop really compared something and did not pass on an empty set.
        EXPECT_GT(missing, 100);

        // The labels inside filled faces were painted over and drawn again in the new colour.
        const Page& filled = result.waits[2].screen.pages[1];
        for (const char label : view.labels) {
            const Point at = corner(label);
            int lit = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Neither the view's face colours nor the edges' 12 or the frame's 11 equals
                    // its label colour, so these pixels can be put down to the redrawn label.
                    lit += pixel(filled, vx(at.x - 10 + x), vy(at.y - 10 + y)) == view.label_color;
                }
            }
            EXPECT_GT(lit, 5) << label;
        }
    }
}

TEST(Boxfaces, AnswersRepeatAndAlternateFromAClearedViewport) {
    const auto result =
        run_session(boxfaces, {'1', 'k', 'k', '2', 'k', 'k', '1', 'k', 'k', '2', 'k', 'k', '3'});
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 13u);
    expect_question(result.waits[0], 0, false);
    // Each pass takes three keys and ends at the next question: pass 2 covers waits 7, 8 and 9.
    // Even passes answer 1 and odd ones 2, so each view is also drawn where the other one was
    // before.
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(pass);
        const View& view = pass % 2 == 0 ? view1 : view2;
        expect_view_drawn(result.waits[3 * pass + 1], view);
        expect_view_filled(result.waits[3 * pass + 2], view);
        expect_question(result.waits[3 * pass + 3], 1);
    }
    // Page 0 keeps the first question picture and is never shown again.
    for (size_t i = 0; i < result.waits.size(); ++i) {
        EXPECT_TRUE(result.waits[i].screen.pages[0] == *question_picture()) << i;
        EXPECT_EQ(result.waits[i].screen.visual_page, i == 0 ? 0 : 1) << i;
    }
}

TEST(Boxfaces, AnyOtherCodeAtTheQuestionAsksAgain) {
    // The 3 at the end is the code 3, not the character '3', which is 51 and would end the
    // program.
    const std::vector<uint8_t> others = {'a', '\r', 27, 0, '4', '0', ' ', 0x48, 0x80, 0xFF, 3};
    std::vector<uint8_t> keys = others;
    keys.push_back('3');
    const auto result = run_session(boxfaces, keys);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), keys.size());
    for (size_t i = 0; i < result.waits.size(); ++i) {
        SCOPED_TRACE(i);
        // Each rejected code leads to one more question, still on page 0, because no view has been
        // drawn.
        expect_question(result.waits[i], 0, i > 0);
    }
}

TEST(Boxfaces, NothingButThreeAtTheQuestionEndsIt) {
    // Codes from the whole range, at the question and at the view's waits; the input runs out
    // while the program still waits for one more.
    std::vector<uint8_t> keys = {'1'};
    // Steps of 5 give 52 codes. After '1', the codes 0 and 5 pass the view's two waits and 10 to
    // 45 are refused at the question; 50, which is '2', opens the second view, 55 and 60 pass its
    // waits, and the rest are refused.
    for (int code = 0; code < 256; code += 5) {
        keys.push_back(static_cast<uint8_t>(code));  // '2' among them, and never '3'
    }
    const auto result = run_session(boxfaces, keys);
    EXPECT_TRUE(result.input_ended);
    EXPECT_EQ(result.status, -1);
    // One wait for each key, and one more at which the input has run out.
    EXPECT_EQ(result.waits.size(), keys.size() + 1);
}

TEST(Boxfaces, ExtendedKeysCountAsTwoKeys) {
    {
        SCOPED_TRACE("at the question: the lead code asks again, the second code answers");
        // The first three codes are refused one by one and '2' answers at the fourth wait. Two
        // spaces pass the view, the next 0 is refused again and '3' ends the session at the eighth
        // wait.
        const auto result = run_session(boxfaces, {0, 0x48, 0, '2', ' ', ' ', 0, '3'});
        EXPECT_EQ(result.status, 0);
        ASSERT_EQ(result.waits.size(), 8u);
        for (int i = 0; i < 4; ++i) {
            expect_question(result.waits[i], 0, i > 0);
        }
        expect_view_drawn(result.waits[4], view2);
        expect_view_filled(result.waits[5], view2);
        expect_question(result.waits[6], 1);
        expect_question(result.waits[7], 1);
    }
    {
        SCOPED_TRACE("at the filling wait: the second code passes the press-any-key wait");
        // The 0 passes the wait on the drawn view and 0x4D the one on the filled view, so a single
        // extended key takes the program back to the question.
        const auto result = run_session(boxfaces, {'1', 0, 0x4D, '3'});
        EXPECT_EQ(result.status, 0);
        ASSERT_EQ(result.waits.size(), 4u);
        expect_view_drawn(result.waits[1], view1);
        expect_view_filled(result.waits[2], view1);
        expect_question(result.waits[3], 1);
    }
    {
        SCOPED_TRACE("three inside a view does not end it");
        // The second and third '3' pass the view's two waits; only the last one is read at the
        // question.
        const auto result = run_session(boxfaces, {'2', '3', '3', '3'});
        EXPECT_EQ(result.status, 0);
        ASSERT_EQ(result.waits.size(), 4u);
        expect_view_filled(result.waits[2], view2);
        expect_question(result.waits[3], 1);
    }
}

TEST(Boxfaces, TheProgramRunsHeadlessAndItsSnapshotsShowTheFills) {
    const test::Scratch scratch;
    const std::filesystem::path& dir = scratch.path();
    const auto run = test::run_program(
        "boxfaces", "1  3", {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    // Snapshots count from 1, one for each key wait, so the third shows the view after the first
    // space has started the fill.
    const test::PngImage shot = test::read_png((dir / "00000003.png").string());
    ASSERT_TRUE(shot.ok);
    const auto expected = filled_picture(view1);
    // Only the viewport is compared, since the expected picture does not contain the message line
    // above it.
    for (int y = viewport.top; y <= viewport.bottom; ++y) {
        for (int x = viewport.left; x <= viewport.right; ++x) {
            ASSERT_EQ(pixel(shot.pixels, x, y), pixel(*expected, x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "00000005.png"));  // the closing picture
    EXPECT_FALSE(std::filesystem::exists(dir / "00000006.png"));
}

}  // namespace
}  // namespace wirebox
