/*
 * Turns a page into one character and one colour for each terminal cell, then writes the cells
 * that differ from an earlier grid. The text is erased from a copy of the page before the rest is
 * reduced to dots, and is laid over the finished cells as real characters. Grids are compared by
 * index alone, so two of equal size must come from the same layout or the comparison means
 * nothing.
 */
#include "display/terminal/braille.h"

#include <array>

#include "display/terminal/text.h"
#include "pixels/palette.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

constexpr int dots_across = 2;
constexpr int dots_down = 4;
// Bit of each dot of a Braille cell, by row then column.
constexpr std::array<std::array<uint8_t, dots_across>, dots_down> braille_bit = {{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};
// The bits of the dots are added to this code point: top left and bottom right give 0x2800 + 0x01
// + 0x80 = 0x2881.
constexpr char32_t braille_blank = 0x2800;
// Jumping the cursor along a row takes at least four bytes; a cell takes one to three.
constexpr int most_cells_written_over = 2;

}  // namespace

void BrailleCells::make(const Layout& layout, const Page& shown, std::span<const TextRun> text) {
    without_text_ = shown;
    erase_text(without_text_, text);
    mark_fills(without_text_, fill_);
    dots_.width = layout.width * dots_across;
    dots_.height = layout.height * dots_down;
    reduce_to_dots(without_text_, fill_, dots_);
    cells_.assign(static_cast<size_t>(layout.width) * layout.height, BrailleCell{});
    for (int row = 0; row < layout.height; ++row) {
        for (int column = 0; column < layout.width; ++column) {
            uint8_t bits = 0;
            // Line dots outweigh any number of fill dots.
            std::array<int, 16> count{};
            for (int dy = 0; dy < dots_down; ++dy) {
                for (int dx = 0; dx < dots_across; ++dx) {
                    const uint8_t dot = dots_.at(column * dots_across + dx, row * dots_down + dy);
                    if (dot != 0) {
                        bits |= braille_bit[dy][dx];
                        // A cell has eight dots, so fill dots can add up to 8 at most while a
                        // single line dot adds 16: one line dot beats seven fill dots by 16 to 7.
                        count[dot & 0x0F] += (dot & DotPicture::fill_dot) ? 1 : 16;
                    }
                }
            }
            uint8_t colour = 0;
            for (uint8_t c = 1; c < 16; ++c) {
                // Without the test for a count above zero, a cell with no dots would tie at zero
                // throughout and take the brightest colour instead of staying 0.
                if (count[c] > count[colour] || (count[c] > 0 && count[c] == count[colour] &&
                                                 brightness(c) > brightness(colour))) {
                    colour = c;
                }
            }
            cells_[static_cast<size_t>(row) * layout.width + column] = {braille_blank + bits,
                                                                        colour};
        }
    }
    for (const TextRun& run : text) {
        // The cell under the middle of the first character, the others after it.
        const int column = (run.x + glyph_px / 2) * layout.width / screen_width_px;
        const int row = (run.y + glyph_px / 2) * layout.height / screen_height_px;
        // Text past the last column is dropped; its index would otherwise run on into the next
        // row.
        for (size_t i = 0; i < run.text.size() && column + static_cast<int>(i) < layout.width;
             ++i) {
            cells_[static_cast<size_t>(row) * layout.width + column + i] = {
                cp866_to_unicode(static_cast<uint8_t>(run.text[i])), shown_color(run.color)};
        }
    }
}

void append_changed_cells(std::string& out, const Layout& layout,
                          const std::vector<BrailleCell>& now,
                          const std::vector<BrailleCell>& before, ChafaCanvasMode mode) {
    // Grids of different sizes cannot be compared cell by cell, so everything is written and
    // `before` is not indexed.
    const bool all = before.size() != now.size();
    const auto changed = [&](size_t i) { return all || now[i] != before[i]; };
    // No cell has colour -1, so the first one that is not blank sets its colour.
    int colour = -1;
    const auto write = [&](const BrailleCell& cell) {
        // A blank shows no colour: it keeps whichever is set.
        if (cell.ch != braille_blank && cell.colour != colour) {
            append_foreground(out, cell.colour, mode);
            colour = cell.colour;
        }
        append_utf8(out, cell.ch);
    };
    for (int row = 0; row < layout.height; ++row) {
        const size_t first = static_cast<size_t>(row) * layout.width;
        int at = -1;  // the column the cursor is at, once it is on this row
        for (int column = 0; column < layout.width; ++column) {
            if (!changed(first + column)) {
                continue;
            }
            if (at < 0) {
                append_cursor_to(out, layout.top + row, layout.left + column);
            } else if (column - at <= most_cells_written_over) {
                // With the cursor at column 5 and the next change at 7, cells 5 and 6 are written
                // again; a change at 8 is reached by a jump of 3.
                for (; at < column; ++at) {
                    write(now[first + at]);
                }
            } else {
                out += "\x1b[" + std::to_string(column - at) + 'C';
            }
            write(now[first + column]);
            at = column + 1;
        }
    }
}

}  // namespace wirebox
