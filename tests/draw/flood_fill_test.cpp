/*
 * Runs flood_fill on small pictures drawn as text and compares the page with what should have
 * become of them. page_from paints the rows on a blank page, fixture_clip gives the area they
 * cover, and rows_of reads that area back with a margin of one pixel, which framed adds to the
 * expected rows before the two are compared. The later tests look at single pixels instead, where
 * the colour depends on a pattern or the fill covers the whole screen.
 */
#include "draw/flood_fill.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics.h"

namespace wirebox {
namespace {

// Fixtures are drawn as text, one character a pixel: '.' colour 0, '#' the border colour 12,
// 'x' colour 5, 'F' the fill colour 9. They are placed at an odd offset on the screen.
constexpr int fixture_left = 37;
constexpr int fixture_top = 21;
constexpr uint8_t border = 12;
constexpr uint8_t fill_color = 9;

uint8_t color_of(char c) {
    switch (c) {
        case '#':
            return border;
        case 'x':
            return 5;
        case 'F':
            return fill_color;
        // Any character not listed is background, so a mistyped one in a fixture reads as '.'
        // without a failure.
        default:
            return 0;
    }
}

char char_of(uint8_t color) {
    switch (color) {
        case border:
            return '#';
        case 5:
            return 'x';
        case fill_color:
            return 'F';
        case 0:
            return '.';
        default:
            // None of the expected pictures holds a '?', so an unexpected colour cannot pass as a
            // match.
            return '?';
    }
}

std::unique_ptr<Page> page_from(const std::vector<std::string>& rows) {
    // A new page is colour 0 throughout, which is what the '.' margin added by framed stands for.
    auto page = std::make_unique<Page>();
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            pixel(*page, fixture_left + static_cast<int>(x), fixture_top + static_cast<int>(y)) =
                color_of(rows[y][x]);
        }
    }
    return page;
}

// The fixture's area read back, one pixel around it included so that a leak shows.
std::vector<std::string> rows_of(const Page& page, int width, int height) {
    std::vector<std::string> rows;
    // Both loops run from -1 up to and including the size, so a fixture of 11 by 9 gives 11
    // strings of 13 characters.
    for (int y = -1; y <= height; ++y) {
        std::string row;
        for (int x = -1; x <= width; ++x) {
            row += char_of(pixel(page, fixture_left + x, fixture_top + y));
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> framed(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    // The first row sets the width here and in fixture_clip, so a fixture needs at least one row
    // and its rows must be equally long.
    const std::string blank(rows[0].size() + 2, '.');
    out.push_back(blank);
    for (const std::string& row : rows) {
        out.push_back('.' + row + '.');
    }
    out.push_back(blank);
    return out;
}

ClipRect fixture_clip(const std::vector<std::string>& rows) {
    // Right and bottom belong to the clip, hence the - 1: a fixture of 11 by 9 covers x 37 to 47
    // and y 21 to 29.
    return ClipRect{fixture_left, fixture_top, fixture_left + static_cast<int>(rows[0].size()) - 1,
                    fixture_top + static_cast<int>(rows.size()) - 1};
}

struct SolidCase {
    const char* name;
    std::vector<std::string> before;
    int seed_x, seed_y;  // in the fixture
    std::vector<std::string> after;
};

TEST(FloodFill, SolidFillsExactlyTheFourConnectedRegion) {
    // In the first case a fill that also stepped diagonally would slip out between the border
    // pixels. In the third, the 'x' at (7, 2) has the same colour as those painted over, but the
    // border cuts it off from the seed. In the last, the walled block at the top left stays empty
    // while the fill runs on to the right and bottom edges of the clip.
    const std::vector<SolidCase> cases = {
        {"diagonal one-pixel border does not leak",
         {"...........", ".....#.....", "....#.#....", "...#...#...", "..#.....#..", ".#.....#...",
          "..#...#....", "...#.#.....", "....#......"},
         5,
         4,
         {"...........", ".....#.....", "....#F#....", "...#FFF#...", "..#FFFFF#..", ".#FFFFF#...",
          "..#FFF#....", "...#F#.....", "....#......"}},
        {"winding region is walked up and down",
         {"############", "#....#.....#", "#.##.#.###.#", "#.#..#...#.#", "#.#.####.#.#",
          "#.#......#.#", "#.########.#", "#..........#", "############"},
         6,
         1,
         {"############", "#FFFF#FFFFF#", "#F##F#F###F#", "#F#FF#FFF#F#", "#F#F####F#F#",
          "#F#FFFFFF#F#", "#F########F#", "#FFFFFFFFFF#", "############"}},
        {"other colours inside are painted over, pockets left alone",
         {"#######..", "#.xx..#..", "#.x#x.#x.", "#..#..###", "#######..", "x.#...x.."},
         1,
         1,
         {"#######..", "#FFFFF#..", "#FF#FF#x.", "#FF#FF###", "#######..", "x.#...x.."}},
        {"an open region stops at the clip",
         {"....#....", "....#....", "#####..x.", "........."},
         0,
         3,
         {"....#FFFF", "....#FFFF", "#####FFFF", "FFFFFFFFF"}},
    };
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = page_from(c.before);
        ASSERT_TRUE(flood_fill(*page, fixture_clip(c.before), fixture_left + c.seed_x,
                               fixture_top + c.seed_y, border, FillStyle{SOLID_FILL, fill_color}));
        EXPECT_EQ(
            rows_of(*page, static_cast<int>(c.before[0].size()), static_cast<int>(c.before.size())),
            framed(c.after));
    }
}

TEST(FloodFill, NothingHappensForASeedOnTheBorderOrOutsideTheClip) {
    const std::vector<std::string> fixture = {"..#..", ".#x#.", "..#.."};
    struct Case {
        int x, y;
    };
    // Two seeds on the border, then one each just left, right, above and below the 5 by 3 fixture.
    // The last lands at x -963, off the screen as well as outside the clip, so the seed has to be
    // checked before its pixel is read.
    for (const Case c : {Case{2, 0}, Case{1, 1}, Case{-1, 1}, Case{5, 0}, Case{0, -1}, Case{4, 3},
                         Case{-1000, 20}}) {
        auto page = page_from(fixture);
        const Page before = *page;
        // Having nothing to paint still counts as success: the result is true although the page
        // stays as it was.
        EXPECT_TRUE(flood_fill(*page, fixture_clip(fixture), fixture_left + c.x, fixture_top + c.y,
                               border, FillStyle{SOLID_FILL, fill_color}));
        EXPECT_TRUE(*page == before) << c.x << "," << c.y;
    }
}

TEST(FloodFill, BordersCompareAsTheyAreShown) {
    // 28 is shown as 12: it bounds a fill with border 12 as much as 12 itself does.
    auto page = std::make_unique<Page>();
    // The column spans the full height of the clip, so there is no way round it.
    for (int y = 0; y < 5; ++y) {
        pixel(*page, 3, y) = 28;
    }
    ASSERT_TRUE(flood_fill(*page, ClipRect{0, 0, 9, 4}, 0, 0, border, FillStyle{SOLID_FILL, 9}));
    // (2, 4) is the corner of the left part farthest from the seed. The column must keep its
    // stored 28, not become 12, and (4, 0) is the first pixel a leak would reach.
    EXPECT_EQ(pixel(*page, 2, 4), 9);
    EXPECT_EQ(pixel(*page, 3, 2), 28);
    EXPECT_EQ(pixel(*page, 4, 0), 0);
}

TEST(FloodFill, PatternPaintsEveryRegionPixelIncludingThoseAlreadyBackground) {
    // The region holds background and other colours; the pattern writes background back into
    // it, which must neither stop the fill short nor let it run over the border.
    const std::vector<std::string> fixture = {
        "..............x", ".#############.", ".#...x.....x.#.",
        ".#.xxxx..###.#.", ".#.......#.#.#.", ".#..x....###.#.",
        ".#...........#.", ".#############.", "x.............."};
    // With EMPTY_FILL a painted pixel looks just like untouched background, so the colour alone
    // cannot tell the fill where it has already been.
    for (const int16_t pattern : {EMPTY_FILL, LINE_FILL, LTSLASH_FILL}) {
        SCOPED_TRACE(pattern);
        auto page = page_from(fixture);
        const Page before = *page;
        const FillStyle style{pattern, fill_color};
        // The clip is the whole screen here, so only the '#' frame holds the fill in.
        ASSERT_TRUE(
            flood_fill(*page, ClipRect{}, fixture_left + 2, fixture_top + 2, border, style));
        for (int y = 0; y < static_cast<int>(fixture.size()); ++y) {
            for (int x = 0; x < static_cast<int>(fixture[0].size()); ++x) {
                const int sx = fixture_left + x, sy = fixture_top + y;
                // Inside the frame, x 2 to 12 and y 2 to 6, less the small ring of border pixels
                // and the pixel it encloses at (10, 4), which the fill cannot reach.
                const bool region = x >= 2 && x <= 12 && y >= 2 && y <= 6 && fixture[y][x] != '#' &&
                                    !(x == 10 && y == 4);
                // The pattern is taken at screen coordinates, not fixture ones. As the fixture
                // sits at an odd offset, a pattern anchored to the seed or the clip could not pass
                // by chance.
                const uint8_t expected =
                    region ? pattern_color(style, sx, sy) : pixel(before, sx, sy);
                EXPECT_EQ(pixel(*page, sx, sy), expected) << x << "," << y;
            }
        }
    }
}

TEST(FloodFill, TheWholeScreenCanBeFilled) {
    auto page = std::make_unique<Page>();
    // The seed is the bottom right corner of the screen, so the fill has to work its way up and
    // left from the last pixel.
    ASSERT_TRUE(flood_fill(*page, ClipRect{}, 639, 349, border, FillStyle{SOLID_FILL, 3}));
    for (const uint8_t p : *page) {
        // ASSERT stops at the first wrong pixel, where EXPECT could print a failure for each one
        // on the page.
        ASSERT_EQ(p, 3);
    }
}

}  // namespace
}  // namespace wirebox
