// The text console that lies over the graphics screen: 80 x 25 cells of 8 x 14 pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pixels/page.h"

namespace wirebox {

inline constexpr int console_columns = 80;
inline constexpr int console_rows = 25;
inline constexpr int cell_width_px = 8;
inline constexpr int cell_height_px = 14;

struct ConsoleCell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
    bool written = false;  // cells never written let the graphics show through
};

class ConsoleGrid {
  public:
    // Writes code page 866 bytes at the cursor: CR returns to column 0 of the same row, LF moves
    // to the next row, BS one column back, BEL is silent; every other byte is a glyph.
    void write(std::string_view bytes);
    // Foreground and blink bit replaced, background kept.
    void textcolor(int color) { attr_ = static_cast<uint8_t>((attr_ & 0x70) | (color & 0x8F)); }
    void textattr(uint8_t attr) { attr_ = attr; }
    // Blanks from the cursor to the right edge in the current attribute; the cursor stays.
    void clreol();

    const ConsoleCell& cell(int column, int row) const {
        return cells_[row * console_columns + column];
    }
    int cursor_column() const { return column_; }
    int cursor_row() const { return row_; }
    uint8_t attribute() const { return attr_; }
    bool any_written() const { return any_written_; }

  private:
    void put(uint8_t ch);
    void next_row();

    std::array<ConsoleCell, console_columns * console_rows> cells_{};
    int column_ = 0;
    int row_ = 0;
    uint8_t attr_ = 7;
    bool any_written_ = false;
};

// Paints the written cells of `console` over `frame`: glyph pixels in the attribute's
// foreground colour, the rest of each cell in its background colour.
void overlay_console(const ConsoleGrid& console, Page& frame,
                     const PageArea& area = PageArea::whole());

}  // namespace wirebox
