/*
 * Checks the text screen: how writing, carriage return, colour changes and clreol alter the cells,
 * the cursor and the current attribute, and how overlay_console then paints the cells over a page
 * of graphics. Each case starts from a fresh ConsoleGrid, so nothing carries over. A cell
 * remembers whether it was written, and this flag decides whether it hides the pixels under it.
 */
#include "screen/console_grid.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace wirebox {
namespace {

TEST(ConsoleGrid, CarriageReturnOverwritesFromTheFirstColumn) {
    ConsoleGrid console;
    console.write("long message\r");
    EXPECT_EQ(console.cursor_column(), 0);
    console.write("short\r");
    EXPECT_EQ(test::console_row(console, 0).substr(0, 13), "shortmessage ");
    EXPECT_EQ(console.cursor_row(), 0);
}

TEST(ConsoleGrid, TextcolorReplacesForegroundAndBlinkKeepsBackground) {
    struct Case {
        uint8_t start;
        int color;
        uint8_t attr;
    };
    // The results follow (start & 0x70) | (color & 0x8F): 0x9E with 7 keeps background 0x10, loses
    // its blink bit and gives 0x17.
    for (const Case c : {Case{0x07, 0, 0x00}, Case{0x17, 0x0C, 0x1C}, Case{0x7F, 0x80, 0xF0},
                         Case{0x00, 0xFF, 0x8F}, Case{0x9E, 7, 0x17}, Case{0x20, 16, 0x20}}) {
        ConsoleGrid console;
        console.textattr(c.start);
        console.textcolor(c.color);
        EXPECT_EQ(console.attribute(), c.attr) << int{c.start} << " " << c.color;
    }
}

TEST(ConsoleGrid, ClreolBlanksToTheRightEdgeInTheCurrentAttributeAndKeepsTheCursor) {
    ConsoleGrid console;
    console.write("abcdef");
    console.write("\r");
    console.write("xy");
    console.textcolor(0);
    console.clreol();
    EXPECT_EQ(console.cursor_column(), 2);
    EXPECT_EQ(console.cell(0, 0).ch, 'x');
    EXPECT_EQ(console.cell(0, 0).attr, 7);
    for (int column = 2; column < console_columns; ++column) {
        EXPECT_EQ(console.cell(column, 0).ch, ' ');
        EXPECT_EQ(console.cell(column, 0).attr, 0);
        EXPECT_TRUE(console.cell(column, 0).written);
    }
    EXPECT_FALSE(console.cell(0, 1).written);
}

TEST(ConsoleGrid, WrittenCellsCoverTheirPixelsAndOthersLetGraphicsThrough) {
    ConsoleGrid console;
    console.write("\xDB ");  // a full block, then a blank
    auto frame = std::make_unique<Page>();
    frame->fill(5);
    overlay_console(console, *frame);
    // A cell is 8 by 14 pixels, so (7, 13) is the block's last pixel and (0, 14) already belongs
    // to the unwritten row below.
    EXPECT_EQ(pixel(*frame, 0, 0), 7);  // block glyph in the foreground colour
    EXPECT_EQ(pixel(*frame, 7, 13), 7);
    EXPECT_EQ(pixel(*frame, 8, 0), 0);   // blank cell: background colour
    EXPECT_EQ(pixel(*frame, 16, 0), 5);  // never written: graphics show
    EXPECT_EQ(pixel(*frame, 0, 14), 5);
}

}  // namespace
}  // namespace wirebox
