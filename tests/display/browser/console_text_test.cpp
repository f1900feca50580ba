#include "display/browser/console_text.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace wirebox {
namespace {

TEST(ConsoleText, MessagesAsTheyAreShown) {
    ConsoleGrid console;
    EXPECT_EQ(console_text(console), "");

    // Code page 866, overwritten from the first column after a carriage return.
    console.write(utf8_to_cp866("Нажмите любую клавишу  \r"));
    EXPECT_EQ(console_text(console), "Нажмите любую клавишу");
    console.write("Ok\r");
    EXPECT_EQ(console_text(console), "Okжмите любую клавишу");

    // A line blanked in colour 0 shows nothing, though its cells are written.
    console.textcolor(0);
    console.clreol();
    EXPECT_EQ(console_text(console), "");
    console.textcolor(7);
    console.write("  a  b\r");
    EXPECT_EQ(console_text(console), "  a  b");
}

TEST(ConsoleText, RowsAndHiddenGlyphs) {
    ConsoleGrid console;
    console.write("one\n\nthree");
    EXPECT_EQ(console_text(console), "one\nthree");

    // Text in the background colour is invisible on the screen, so it is not read out either.
    ConsoleGrid hidden;
    hidden.textattr(0x11);
    hidden.write("x");
    hidden.textattr(0x17);
    hidden.write("y");
    EXPECT_EQ(console_text(hidden), " y");
}

}  // namespace
}  // namespace wirebox
