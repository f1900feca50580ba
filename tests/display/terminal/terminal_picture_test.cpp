// What the terminal is handed and how it reduces the picture: the text runs the screen model
// keeps, the dot grid, the fill texture and the size of the canvas.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "boxfaces.h"
#include "display/terminal/layout.h"
#include "display/terminal/picture.h"
#include "draw/fill_patterns.h"
#include "draw/flood_fill.h"
#include "draw/raster.h"
#include "draw/text.h"
#include "graphics.h"
#include "screen/screen.h"
#include "screen/text_runs.h"
#include "support/session.h"

namespace wirebox {

// GoogleTest finds this by argument-dependent lookup, which does not look into an unnamed
// namespace, so it has to stay in `wirebox`, outside the one below. The colour is widened to `int`
// because a byte would stream as a character.
void PrintTo(const TextRun& run, std::ostream* out) {
    *out << '"' << run.text << "\" at (" << run.x << ", " << run.y << ") in " << int{run.color};
}

namespace {

const ClipRect whole{};

// Keeps the two sides in step: the page gets the pixels and `runs` the record of the text. `drew`
// is not given the page, so both calls need the same clip, place, text and colour, or `current`
// would compare the page with text that is not there.
void write(Page& page, TextRuns& runs, const ClipRect& clip, int x, int y, const std::string& text,
           uint8_t color) {
    draw_text(page, clip, x, y, text, color);
    runs.drew(clip, x, y, text, color);
}

// Each case starts from "abc" at (100, 100) in colour 11. Characters are 8 pixels wide, so a takes
// columns 100 to 107, b 108 to 115 and c 116 to 123; the places and sizes of the changes follow
// from that.
TEST(TextRuns, KeepWhatThePageStillShows) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture; they can still use
        // `whole` because it is at namespace scope.
        void (*change)(Page&, TextRuns&);
        // In the order `current` gives them, older text first: in the last case "bc" comes before
        // the x written after it.
        std::vector<TextRun> left;
    };
    const std::vector<Case> cases = {
        {"untouched", [](Page&, TextRuns&) {}, {{100, 100, 11, "abc"}}},
        {"a line of another colour through the b",
         [](Page& page, TextRuns&) { draw_line(page, whole, 108, 90, 115, 115, 12); },
         {{100, 100, 11, "a"}, {116, 100, 11, "c"}}},
        {"a line clear of the text",
         [](Page& page, TextRuns&) { draw_line(page, whole, 0, 99, 639, 99, 12); },
         {{100, 100, 11, "abc"}}},
        {"a clear over the c only",
         [](Page& page, TextRuns& runs) {
             // The clear starts at column 118, two columns into c, so part of the letter may still
             // be on the page. The run loses c altogether, since a character counts only when
             // whole.
             fill_rect(page, ClipRect{118, 0, 639, 349}, 0);
             runs.cleared(ClipRect{118, 0, 639, 349});
         },
         {{100, 100, 11, "ab"}}},
        {"a solid fill in the text's own colour hides it",
         [](Page& page, TextRuns&) {
             // `runs` is not told of this fill, and the letters' own pixels keep colour 11. That
             // the text is gone shows only in the pixels around the strokes, which now have the
             // same colour.
             fill_rect(page, ClipRect{90, 90, 140, 120}, 11);
         },
         {}},
        {"a fill of another colour behind the letters keeps them",
         [](Page& page, TextRuns&) {
             for (int y = 95; y < 115; ++y) {
                 for (int x = 95; x < 130; ++x) {
                     // Only background pixels change, so the strokes stay 11 on a ground of 14 and
                     // the text can still be read.
                     if (pixel(page, x, y) == 0) {
                         pixel(page, x, y) = 14;
                     }
                 }
             }
         },
         {{100, 100, 11, "abc"}}},
        {"text written over the a in another colour replaces it",
         [](Page& page, TextRuns& runs) { write(page, runs, whole, 100, 100, "x", 4); },
         {{108, 100, 11, "bc"}, {100, 100, 4, "x"}}},
    };
    for (const Case& c : cases) {
        Page page{};
        TextRuns runs;
        write(page, runs, whole, 100, 100, "abc", 11);
        c.change(page, runs);
        EXPECT_EQ(runs.current(page), c.left) << c.what;
    }
}

TEST(TextRuns, KeepOnlyWholeCharactersThatDrawSomething) {
    Page page{};
    TextRuns runs;
    // The clip cuts the first character and the last; the blank splits the rest.
    write(page, runs, ClipRect{104, 0, 140, 349}, 100, 100, "abc de", 15);
    // From 100 in steps of 8, a covers 100 to 107 and is cut at 104, and e starts at 140 and is
    // cut after its first column. That leaves b and c from 108, and d from 132, past the blank at
    // 124.
    EXPECT_EQ(runs.current(page),
              (std::vector<TextRun>{{108, 100, 15, "bc"}, {132, 100, 15, "d"}}));
    // Beyond what a page can hold the oldest go; their pixels stay on the page.
    for (size_t i = 0; i <= TextRuns::capacity; ++i) {
        // Gives each z a cell of its own, 80 to a row and rows 8 pixels apart, so that none hides
        // another: i = 81 lands at (8, 158). The loop runs to `capacity` inclusive, one more than
        // can be kept.
        write(page, runs, whole, static_cast<int>(i % 80) * 8, 150 + static_cast<int>(i / 80) * 8,
              "z", 15);
    }
    EXPECT_EQ(runs.current(page).size(), TextRuns::capacity);
}

TEST(TextRuns, BoxfacesHandsOverItsLabelsAndForgetsTheHiddenOnes) {
    // Answer 1 (abcd in front), then a key to fill, then a key to go back to the question.
    const auto result = test::run_session(boxfaces, {'1', ' ', ' '});
    // Waits 0 to 3 are indexed below, so a shorter session has to stop the test here.
    ASSERT_GE(result.waits.size(), 4u);
    // Joins the runs in the order the screen gives them, so the result shows both which labels are
    // left and their order. It works on a copy of the screen, as the recorded wait is const.
    const auto labels = [](const test::KeyWait& wait) {
        Screen screen = wait.screen;
        std::string letters;
        for (const TextRun& run : screen.visual_text()) {
            letters += run.text;
        }
        return letters;
    };
    // Gives one entry a run, not one a letter: eight entries for eight letters also show that each
    // label is a run of its own.
    const auto colors = [](const test::KeyWait& wait) {
        Screen screen = wait.screen;
        std::vector<int> out;
        for (const TextRun& run : screen.visual_text()) {
            out.push_back(run.color);
        }
        return out;
    };
    EXPECT_EQ(labels(result.waits[0]), "abcdefgh");
    EXPECT_EQ(colors(result.waits[0]), std::vector<int>(8, 11));
    {
        // Runs are in page coordinates, not the viewport's: 50 + 170 - 10 = 210 across and 50 +
        // 100 - 10 = 140 down.
        Screen screen = result.waits[0].screen;
        // a: 10 pixels left of and above the corner (170, 100) of the viewport at (50, 50).
        EXPECT_EQ(screen.visual_text().front(), (TextRun{210, 140, 11, "a"}));
    }
    EXPECT_EQ(labels(result.waits[1]), "abcdefh") << "g is behind the box";
    EXPECT_EQ(labels(result.waits[2]), "abcdefh");
    // Seven entries of 4 and none of 11: the labels drawn before the fills must not be reported
    // beside the redrawn ones.
    EXPECT_EQ(colors(result.waits[2]), std::vector<int>(7, 4)) << "redrawn after the fills";
    EXPECT_EQ(labels(result.waits[3]), "abcdefgh") << "the clear forgot the old ones";
}

// A picture with one line of every slope through the middle, and the frame.
Page lines_picture() {
    // One colour throughout and no fills, so a lit dot can have only one right value, 12.
    Page page{};
    const ClipRect clip{};
    for (const auto& [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{{0, 0, 639, 0},
                                                                        {639, 0, 639, 349},
                                                                        {639, 349, 0, 349},
                                                                        {0, 349, 0, 0},
                                                                        {100, 175, 540, 175},
                                                                        {320, 20, 320, 330},
                                                                        {100, 30, 540, 320},
                                                                        {540, 30, 100, 320},
                                                                        {200, 100, 205, 300}}) {
        draw_line(page, clip, x1, y1, x2, y2, 12);
    }
    return page;
}

// The dot grid of `page` by the plain rule: a dot is lit when any pixel of its area is.
std::vector<bool> any_pixel_dots(const Page& page, int width, int height) {
    std::vector<bool> dots(static_cast<size_t>(width) * height);
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            if (pixel(page, x, y) != 0) {
                // The row is divided out before it is multiplied by the row length; the other
                // order would give an index between rows. On the 80 x 48 grid pixel (639, 349)
                // goes to dot (79, 47), the last one.
                dots[static_cast<size_t>(y * height / screen_height_px) * width +
                     x * width / screen_width_px] = true;
            }
        }
    }
    return dots;
}

TEST(DotPicture, EveryLinePixelLightsItsDotAndNothingElseIsLit) {
    const Page page = lines_picture();
    std::vector<uint8_t> fill;
    // Comes before the reduction, which takes the marks as input. One marking serves all the
    // grids, since it depends on the page alone.
    mark_fills(page, fill);
    // From a grid far coarser than the picture to one as fine as it.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{
             {80, 48}, {160, 92}, {208, 156}, {468, 348}, {640, 350}}) {
        DotPicture dots;
        dots.width = width;
        dots.height = height;
        reduce_to_dots(page, fill, dots);
        const std::vector<bool> expected = any_pixel_dots(page, width, height);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t dot = dots.at(x, y);
                // Counts a dot that is lit or dark against the plain rule; the next line counts a
                // lit dot that is not exactly 12, which includes a line dot marked as fill.
                // Summing them gives one failure a grid instead of thousands.
                wrong += (dot != 0) != expected[static_cast<size_t>(y) * width + x];
                wrong += dot != 0 && dot != 12;
            }
        }
        EXPECT_EQ(wrong, 0) << width << " x " << height << " dots";
    }
}

TEST(DotPicture, AFillIsALighterTextureInItsColourUnderTheLinesThatBoundIt) {
    // The front face of a box, filled with each pattern the programs use.
    for (const int16_t pattern : {SOLID_FILL, LINE_FILL, LTSLASH_FILL}) {
        Page page{};
        const ClipRect clip{};
        for (const auto& [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{{200, 100, 400, 100},
                                                                            {400, 100, 400, 300},
                                                                            {400, 300, 200, 300},
                                                                            {200, 300, 200, 100}}) {
            draw_line(page, clip, x1, y1, x2, y2, 12);
        }
        // The outline in colour 12 has to be closed before this, as it is what stops the fill that
        // starts at the middle of the face.
        ASSERT_TRUE(flood_fill(page, clip, 300, 200, 12, FillStyle{pattern, 14}));
        std::vector<uint8_t> fill;
        mark_fills(page, fill);
        DotPicture dots;
        dots.width = 208;
        dots.height = 156;
        reduce_to_dots(page, fill, dots);
        int line_dots = 0;
        int inside = 0;
        int textured = 0;
        for (int y = 0; y < dots.height; ++y) {
            for (int x = 0; x < dots.width; ++x) {
                const uint8_t dot = dots.at(x, y);
                // The top left pixel of the dot's area. A dot covers about 3.1 pixels across and
                // 2.2 down, so dot 65 starts at pixel 200.
                const int px = x * 640 / dots.width;
                const int py = y * 350 / dots.height;
                // A dot that starts up to 3 pixels to the side of a line, or 2 above or below it,
                // may take in some of the line. Such dots are counted only if they show the line's
                // colour and are left out of the texture's share.
                const bool edge =
                    (px >= 197 && px <= 401 &&
                     (std::abs(py - 100) <= 2 || std::abs(py - 300) <= 2)) ||
                    (py >= 99 && py <= 301 && (std::abs(px - 200) <= 3 || std::abs(px - 400) <= 3));
                if (edge) {
                    line_dots += dot == 12;
                    continue;
                }
                const bool in_face = px > 200 && px < 400 && py > 100 && py < 300;
                if (!in_face) {
                    EXPECT_EQ(dot, 0) << "no dot outside the face, at " << x << ", " << y;
                    continue;
                }
                ++inside;
                if (dot != 0) {
                    ++textured;
                    // The value holds the colour and a flag that tells texture from line, so a
                    // plain 14 would fail here.
                    EXPECT_EQ(dot, 14 | DotPicture::fill_dot) << "pattern " << pattern;
                }
            }
        }
        EXPECT_GT(line_dots, 0);
        // Every other dot of every other row: a quarter, give or take the edges.
        EXPECT_NEAR(static_cast<double>(textured) / inside, 0.25, 0.03) << "pattern " << pattern;
    }
}

TEST(DotPicture, LinesOverAFillKeepTheirColourAndTheyWin) {
    Page page{};
    fill_rect(page, ClipRect{100, 100, 300, 250}, 14);
    draw_line(page, ClipRect{}, 150, 175, 250, 175, 4);  // darker than the fill
    std::vector<uint8_t> fill;
    mark_fills(page, fill);
    DotPicture dots;
    dots.width = 208;
    dots.height = 156;
    reduce_to_dots(page, fill, dots);
    // 175 * 156 / 350 = 78, the row of dots the line falls in. The loop runs from dot 49 to dot
    // 80, leaving out the dots at the line's two ends, which it covers only in part.
    const int row = 175 * dots.height / 350;
    for (int x = 150 * dots.width / 640 + 1; x < 250 * dots.width / 640; ++x) {
        EXPECT_EQ(dots.at(x, row), 4) << x;
    }
}

TEST(TerminalLayout, SymbolsStayWithinWhatCanBeShown) {
    // The fields are rows, columns, pixels across and pixels down. The second size has no pixel
    // measurements, so the layout must also manage from the character counts alone.
    for (const winsize& size : {winsize{65535, 65535, 65535, 65535}, winsize{1000, 2000, 0, 0}}) {
        const Layout layout = fit_picture(size, false);
        EXPECT_LE(layout.left + layout.width, layout.columns);
        EXPECT_LE(layout.top + layout.height, layout.rows);
        EXPECT_LE(layout.width, max_symbol_columns);
        EXPECT_EQ(layout.height, max_symbol_rows) << "as large as is useful";
    }
}

TEST(TerminalLayout, AnImageIsTheLargestOfItsShapeThatFitsBelowTheText) {
    struct Case {
        const char* what;
        winsize size;  // rows, columns, pixels across, pixels down
        ImageFit fit;
        int width_px;  // 0: no image fits, symbols are shown instead
        int height_px;
        // Left at 0 it means the same as `height_px`. It is set only where black rows fill up the
        // last band: 700 rows of page in an image of 702.
        int picture_px = 0;  // rows the page fills where fewer than height_px
    };
    // The last number is the height of a band, of which an image must have a whole number. The
    // empty first member means no limit, unlike the limit of 0 x 0 below, which rules out an
    // image.
    const ImageFit sixel{{}, PixelAspect::four_by_three, 6};
    const ImageFit square{{}, PixelAspect::square, 6};
    const auto limit = [&](int w, int h) { return ImageFit{{w, h}, sixel.aspect, 6}; };
    // The expected width comes from the height before it is cut to whole bands: 722 * 4 / 3 is
    // 963, though the image is 720 high. With square pixels, twice the page needs 702 rows with
    // its band; 38 rows of 20 pixels have room for that, but 35 rows give only 700, so the scale
    // drops to one.
    const std::vector<Case> cases = {
        // 38 rows of 19 pixels below the text: 722 rows, 720 of them in whole bands.
        {"xterm with a scalable font", {40, 110, 990, 760}, sixel, 963, 720},
        {"wide: the height decides", {40, 200, 2000, 800}, sixel, 1013, 756},
        {"tall: the width decides", {80, 60, 600, 1600}, sixel, 600, 450},
        {"kitty needs no bands", {40, 110, 990, 760}, {}, 963, 722},
        // Square pixels: the page at a whole scale, black rows below it to a whole band.
        {"square pixels", {40, 200, 2000, 800}, square, 1280, 702, 700},
        {"square pixels, and no room for the band's rows at twice",
         {37, 200, 2000, 740},
         square,
         640,
         354,
         350},
        {"square pixels where not even the page fits", {24, 80, 480, 312}, square, 480, 258},
        {"the terminal's own limit", {70, 200, 1200, 910}, limit(1000, 1000), 1000, 750},
        {"a huge terminal stops at four times the picture",
         {65535, 65535, 65535, 65535},
         sixel,
         max_image_width_px,
         max_image_height_px},
        {"a limit past any screen", {40, 110, 990, 760}, limit(1 << 30, 1 << 30), 963, 720},
        {"smaller than the page is still an image", {24, 80, 480, 312}, sixel, 381, 282},
        {"a limit under one band", {40, 110, 990, 760}, limit(640, 5), 0, 0},
        {"no limit at all", {40, 110, 990, 760}, limit(0, 0), 0, 0},
        {"a negative limit", {40, 110, 990, 760}, limit(-1, -7), 0, 0},
        {"no room below the text", {2, 80, 800, 40}, sixel, 0, 0},
    };
    for (const Case& c : cases) {
        const Layout layout = fit_picture(c.size, true, c.fit);
        EXPECT_EQ(layout.image_width_px, c.width_px) << c.what;
        EXPECT_EQ(layout.image_height_px, c.height_px) << c.what;
        EXPECT_EQ(layout.picture_height_px, c.picture_px ? c.picture_px : c.height_px) << c.what;
        // Without an image there are no cells to check, and the picture must take no columns
        // either.
        if (c.width_px == 0) {
            EXPECT_EQ(layout.width, 0) << c.what;
            continue;
        }
        EXPECT_EQ(layout.image_height_px % c.fit.height_step, 0) << c.what;
        EXPECT_LE(layout.left + layout.width, layout.columns) << c.what;
        EXPECT_LE(layout.top + layout.height, layout.rows - 1)
            << c.what << ": the last row stays free";
        // The cells set aside must cover the image, rounding up: 720 pixels in cells of 19 need 38
        // rows, which hold 722.
        EXPECT_GE(layout.width * layout.cell_width_px, layout.image_width_px) << c.what;
        EXPECT_GE(layout.height * layout.cell_height_px, layout.image_height_px) << c.what;
    }
}

}  // namespace
}  // namespace wirebox
