/*
 * Keeps a character grid with a cursor and paints it over a graphics page. write moves the cursor
 * or hands glyphs to put, and both rely on next_row to advance and scroll. Cells that put or
 * clreol fill are marked written, and overlay_console paints only marked cells, so the graphics
 * stay visible elsewhere.
 */
#include "screen/console_grid.h"

#include <algorithm>

#include "pixels/font.h"

namespace wirebox {

void ConsoleGrid::write(std::string_view bytes) {
    for (const char c : bytes) {
        const auto ch = static_cast<uint8_t>(c);
        switch (ch) {
            case '\r':
                column_ = 0;
                break;
            case '\n':
                column_ = 0;
                next_row();
                break;
            case '\b':
                // Stops at the left edge and erases nothing; the next glyph overwrites the cell.
                column_ = std::max(column_ - 1, 0);
                break;
            case '\a':
                break;
            default:
                put(ch);
                break;
        }
    }
}

void ConsoleGrid::clreol() {
    for (int column = column_; column < console_columns; ++column) {
        cells_[row_ * console_columns + column] = ConsoleCell{' ', attr_, true};
    }
    any_written_ = true;
}

void ConsoleGrid::put(uint8_t ch) {
    cells_[row_ * console_columns + column_] = ConsoleCell{ch, attr_, true};
    any_written_ = true;
    // Wraps as soon as column 79 is filled, so column_ stays a valid index; filling the
    // bottom-right cell scrolls at once.
    if (++column_ == console_columns) {
        column_ = 0;
        next_row();
    }
}

void ConsoleGrid::next_row() {
    if (row_ + 1 < console_rows) {
        ++row_;
        return;
    }
    // At the bottom, row_ stays put and the rows move up, dropping the top one. The fresh last row
    // is unwritten, so graphics show through it.
    std::copy(cells_.begin() + console_columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - console_columns, cells_.end(), ConsoleCell{});
}

void overlay_console(const ConsoleGrid& console, Page& frame, const PageArea& area) {
    if (!console.any_written() || area.empty()) {
        return;
    }
    // The cells over the area, whole.
    const int last_row = std::min(console_rows - 1, area.bottom / cell_height_px);
    const int last_column = std::min(console_columns - 1, area.right / cell_width_px);
    for (int row = area.top / cell_height_px; row <= last_row; ++row) {
        for (int column = area.left / cell_width_px; column <= last_column; ++column) {
            const ConsoleCell& cell = console.cell(column, row);
            if (!cell.written) {
                continue;
            }
            // Attribute 0x1E gives foreground 14 and background 1; bit 7 is not used here.
            const uint8_t fg = cell.attr & 0x0F;
            const uint8_t bg = (cell.attr >> 4) & 0x07;
            const auto& glyph = font8x14[cell.ch];
            for (int gy = 0; gy < cell_height_px; ++gy) {
                const int y = row * cell_height_px + gy;
                if (y >= screen_height_px) {
                    break;
                }
                uint8_t* out = &pixel(frame, column * cell_width_px, y);
                for (int gx = 0; gx < cell_width_px; ++gx) {
                    out[gx] = (glyph[gy] & (0x80 >> gx)) ? fg : bg;
                }
            }
        }
    }
}

}  // namespace wirebox
