/*
 * Builds the text in one pass over the grid; the same visibility test decides where a row is cut
 * and which cells inside it become spaces.
 */
#include "display/browser/console_text.h"

#include "text/cp866.h"

namespace wirebox {
namespace {

bool shows_glyph(const ConsoleCell& cell) {
    const int foreground = cell.attr & 0x0F;
    // Bit 7 is left out: 0x87 is 7 on 0 and shows, 0x77 is 7 on 7 and does not.
    const int background = (cell.attr >> 4) & 0x07;
    return cell.written && cell.ch != ' ' && cell.ch != 0 && foreground != background;
}

}  // namespace

std::string console_text(const ConsoleGrid& console) {
    std::string text;
    for (int row = 0; row < console_rows; ++row) {
        int end = console_columns;
        while (end > 0 && !shows_glyph(console.cell(end - 1, row))) {
            --end;
        }
        if (end == 0) {
            continue;
        }
        // Put before a row, not after it, so the text never ends in a line feed.
        if (!text.empty()) {
            text += '\n';
        }
        for (int column = 0; column < end; ++column) {
            const ConsoleCell& cell = console.cell(column, row);
            append_utf8(text, shows_glyph(cell) ? cp866_to_unicode(cell.ch) : U' ');
        }
    }
    return text;
}

}  // namespace wirebox
