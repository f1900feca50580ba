/*
 * Builds the reference screens for the scaling tests and the helpers that compare pages and
 * describe a mismatch. expected_screen draws the table's boxes over each other on a blank page and
 * then turns stored values into shown colours, so its result belongs beside a shown image. Table
 * boxes and the coordinates taken by at or returned by pixels_holding are relative to the drawing
 * area, 50 pixels in from the screen's left and top; lit_in_margin and same_screen work on the
 * whole screen.
 */
#include "pictures.h"

#include "draw/raster.h"
#include "pixels/palette.h"

bool operator==(const BoxOutline& a, const BoxOutline& b) {
    return a.frontleft == b.frontleft && a.fronttop == b.fronttop && a.frontright == b.frontright &&
           a.frontbottom == b.frontbottom && a.backleft == b.backleft && a.backtop == b.backtop &&
           a.backright == b.backright && a.backbottom == b.backbottom;
}

// Like the comparison above, this stands in the global namespace with BoxOutline, so that
// argument-dependent lookup finds it when EXPECT_EQ prints a failure.
std::ostream& operator<<(std::ostream& out, const BoxOutline& box) {
    return out << "front (" << box.frontleft << ", " << box.fronttop << ")-(" << box.frontright
               << ", " << box.frontbottom << "), back (" << box.backleft << ", " << box.backtop
               << ")-(" << box.backright << ", " << box.backbottom << ")";
}

namespace wirebox::test {
namespace {

const ClipRect drawing_area{50, 50, 589, 299};

void draw(Page& page, int x1, int y1, int x2, int y2, uint8_t colour) {
    draw_line(page, drawing_area, 50 + x1, 50 + y1, 50 + x2, 50 + y2, colour);
}

}  // namespace

// count may run from 0, a blank page, to 9, the size of the table; it is not checked.
Page expected_screen(const PictureTable& pictures, int count) {
    Page page{};
    for (int n = 0; n < count; ++n) {
        const BoxOutline& b = pictures[n].box;
        const uint8_t c = pictures[n].colour;
        draw(page, b.frontleft, b.fronttop, b.frontright, b.fronttop, c);
        draw(page, b.frontleft, b.frontbottom, b.frontright, b.frontbottom, c);
        draw(page, b.frontleft, b.fronttop, b.frontleft, b.frontbottom, c);
        draw(page, b.frontright, b.fronttop, b.frontright, b.frontbottom, c);
        draw(page, b.backleft, b.backtop, b.backright, b.backtop, c);
        draw(page, b.backleft, b.backbottom, b.backright, b.backbottom, c);
        draw(page, b.backleft, b.backtop, b.backleft, b.backbottom, c);
        draw(page, b.backright, b.backtop, b.backright, b.backbottom, c);
        draw(page, b.frontleft, b.fronttop, b.backleft, b.backtop, c);
        draw(page, b.frontright, b.fronttop, b.backright, b.backtop, c);
        draw(page, b.frontleft, b.frontbottom, b.backleft, b.backbottom, c);
        draw(page, b.frontright, b.frontbottom, b.backright, b.backbottom, c);
    }
    // The conversion waits until all boxes are drawn, because a later line replaces the value
    // below it. Picture 9's 16 first overwrites the 15 of picture 8 and then becomes 0, a black
    // cut through the white line.
    for (uint8_t& value : page) {
        value = shown_color(value);
    }
    return page;
}

// Pixels come out row by row from the top. The margin is not searched; lit_in_margin covers that.
std::vector<std::pair<int, int>> pixels_holding(const Page& page, uint8_t value) {
    std::vector<std::pair<int, int>> found;
    for (int y = drawing_area.top; y <= drawing_area.bottom; ++y) {
        for (int x = drawing_area.left; x <= drawing_area.right; ++x) {
            if (pixel(page, x, y) == value) {
                found.emplace_back(x - 50, y - 50);
            }
        }
    }
    return found;
}

// Counts stored values other than 0, so on a stored page a stray 16 counts although it shows
// black.
int lit_in_margin(const Page& page) {
    int lit = 0;
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            if (!drawing_area.contains(x, y) && pixel(page, x, y) != 0) {
                ++lit;
            }
        }
    }
    return lit;
}

::testing::AssertionResult same_screen(const Page& got, const Page& want) {
    int differing = 0;
    size_t first = 0;
    // Walking backwards leaves the lowest differing index in first, while differing still counts
    // them all.
    for (size_t i = got.size(); i-- > 0;) {
        if (got[i] != want[i]) {
            ++differing;
            first = i;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    // Pages are stored row by row, so the remainder is the column and the quotient the row.
    const int x = static_cast<int>(first % screen_width_px);
    const int y = static_cast<int>(first / screen_width_px);
    return ::testing::AssertionFailure()
           << differing << " pixels differ, the first at screen (" << x << ", " << y
           << "): " << int{got[first]} << " instead of " << int{want[first]};
}

uint8_t at(const Page& page, int x, int y) {
    return pixel(page, 50 + x, 50 + y);
}

}  // namespace wirebox::test
