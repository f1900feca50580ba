/*
 * Builds the escape sequences for text shown beside the picture and picks the page's text runs
 * that can be shown as characters. Colours go through the palette and come out as the canvas mode
 * allows: exact, the nearest of a fixed 240, the terminal's own sixteen or eight, or none. The
 * functions only append to the caller's string and keep no state between calls, so cursor position
 * and colours carry over from one to the next.
 */
#include "display/terminal/text.h"

#include <algorithm>
#include <array>

#include "pixels/palette.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

// The attribute's colours as the terminal can show them: exact where it takes any colour,
// else the nearest of its own sixteen.
void append_colours(std::string& out, uint8_t attr, ChafaCanvasMode mode) {
    // The low four bits are the foreground and the next three the background; the top bit is
    // ignored. With the terminal's sixteen colours 0x1E is foreground 14 and background 1, which
    // gives 93 and 44.
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    if (mode == CHAFA_CANVAS_MODE_TRUECOLOR) {
        const auto rgb = [](int colour) {
            const uint32_t v = palette_rgb[colour];
            return std::to_string(v >> 16) + ';' + std::to_string((v >> 8) & 0xFF) + ';' +
                   std::to_string(v & 0xFF);
        };
        out += "\x1b[38;2;" + rgb(fg) + ";48;2;" + rgb(bg) + 'm';
        return;
    }
    // Two-colour modes get no colour sequence, so the text keeps the default colours left by the
    // caller's reset.
    if (mode == CHAFA_CANVAS_MODE_FGBG || mode == CHAFA_CANVAS_MODE_FGBG_BGFG) {
        return;
    }
    // Our colour order is blue-green-red in the bits; the terminal's is red-green-blue.
    constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // With eight colours the bright half falls onto the dark one: 12 is written as 31, not 91.
    const bool bright = fg >= 8 && mode != CHAFA_CANVAS_MODE_INDEXED_8;
    out += "\x1b[" + std::to_string((bright ? 90 : 30) + ansi[fg & 7]) + ';' +
           std::to_string(40 + ansi[bg]) + 'm';
}

// The nearest of the 240 colours past a 256-colour terminal's own sixteen: its 6 x 6 x 6 cube
// and its 24 greys, which are the same in every such terminal.
constexpr std::array<int, 16> nearest_of_240 = [] {
    // Worked out at compile time by squared distance over red, green and blue. The search starts
    // at 16, as the first sixteen colours may be set differently in each terminal.
    std::array<int, 16> out{};
    constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    for (size_t c = 0; c < out.size(); ++c) {
        const int rgb[3] = {static_cast<int>(palette_rgb[c] >> 16),
                            static_cast<int>(palette_rgb[c] >> 8 & 0xFF),
                            static_cast<int>(palette_rgb[c] & 0xFF)};
        int best = -1;
        long best_distance = 0;
        for (int index = 16; index < 256; ++index) {
            int candidate[3];
            if (index < 232) {
                // The index is a three-digit number in base six, red first: 110 gives 94, digits
                // 2, 3 and 4, so levels 135, 175 and 215.
                const int n = index - 16;
                candidate[0] = levels[n / 36];
                candidate[1] = levels[n / 6 % 6];
                candidate[2] = levels[n % 6];
            } else {
                candidate[0] = candidate[1] = candidate[2] = 8 + 10 * (index - 232);
            }
            long distance = 0;
            for (int i = 0; i < 3; ++i) {
                distance += static_cast<long>(rgb[i] - candidate[i]) * (rgb[i] - candidate[i]);
            }
            // Strictly less, so on a tie the lower index stays, and a cube colour wins over an
            // equal grey.
            if (best < 0 || distance < best_distance) {
                best = index;
                best_distance = distance;
            }
        }
        out[c] = best;
    }
    return out;
}();

}  // namespace

void append_foreground(std::string& out, uint8_t colour, ChafaCanvasMode mode) {
    colour &= 0x0F;
    switch (mode) {
        case CHAFA_CANVAS_MODE_TRUECOLOR: {
            const uint32_t v = palette_rgb[colour];
            out += "\x1b[38;2;" + std::to_string(v >> 16) + ';' + std::to_string((v >> 8) & 0xFF) +
                   ';' + std::to_string(v & 0xFF) + 'm';
            return;
        }
        // Both modes take the same index, since the table holds the terminal's own numbering from
        // 16 up.
        case CHAFA_CANVAS_MODE_INDEXED_256:
        case CHAFA_CANVAS_MODE_INDEXED_240:
            out += "\x1b[38;5;" + std::to_string(nearest_of_240[colour]) + 'm';
            return;
        case CHAFA_CANVAS_MODE_FGBG:
        case CHAFA_CANVAS_MODE_FGBG_BGFG:
            return;
        default: {
            constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
            const bool bright = colour >= 8 && mode != CHAFA_CANVAS_MODE_INDEXED_8;
            out += "\x1b[" + std::to_string((bright ? 90 : 30) + ansi[colour & 7]) + 'm';
            return;
        }
    }
}

bool same_row(const TextRow& a, const TextRow& b) {
    // The written flag counts as well: an unwritten cell is drawn as a blank in default colours,
    // whatever its character and attribute.
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](const ConsoleCell& x, const ConsoleCell& y) {
                          return x.ch == y.ch && x.attr == y.attr && x.written == y.written;
                      });
}

void append_cursor_to(std::string& out, int row, int column) {
    // Callers count from zero and the terminal from one, so row 0, column 0 becomes "1;1".
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

void append_text_row(std::string& out, const TextRow& row, const Layout& layout,
                     ChafaCanvasMode mode) {
    // One past the last written cell; gaps before it count towards the width, blanks after it do
    // not.
    int used = 0;
    for (int column = 0; column < console_columns; ++column) {
        if (row[column].written) {
            used = column + 1;
        }
    }
    // With 80 columns, a left edge of 10 and 75 cells in use, the row starts at 5 and fits. With
    // 60 columns it starts at 0 and is cut to 60 cells.
    const int start = std::min(layout.left, std::max(0, layout.columns - used));
    const int shown = std::min(used, layout.columns - start);
    // The reset comes before the erase, because many terminals fill an erased line with the
    // current background.
    out += "\x1b[0m";
    append_cursor_to(out, 0, 0);
    out += "\x1b[2K";
    append_cursor_to(out, 0, start);
    // Here -1 stands for default colours, which the reset above has just set, so leading unwritten
    // cells need no sequence of their own.
    int attr = -1;
    for (int column = 0; column < shown; ++column) {
        const ConsoleCell& cell = row[column];
        const int wanted = cell.written ? cell.attr : -1;
        if (wanted != attr) {
            // Colours are sent only where they change, and from a reset, so that an unwritten cell
            // after a coloured one goes back to the defaults. The last cell's colours stay in
            // force on return.
            out += "\x1b[0m";
            if (wanted >= 0) {
                append_colours(out, cell.attr, mode);
            }
            attr = wanted;
        }
        append_utf8(out, cell.written ? cp866_to_unicode(cell.ch) : U' ');
    }
}

std::vector<TextRun> runs_clear_of_console(std::span<const TextRun> runs,
                                           const ConsoleGrid& console) {
    std::vector<TextRun> kept;
    for (const TextRun& run : runs) {
        const int top_row = run.y / cell_height_px;
        // The last pixel the run covers, not the one past it: a run that ends exactly on a cell's
        // edge does not touch the next row. The last column below is found the same way.
        const int bottom_row = (run.y + glyph_px - 1) / cell_height_px;
        bool under_console = false;
        // Row 0 is skipped because its cells are shown in the message row and hide nothing of the
        // page.
        for (int row = std::max(1, top_row); row <= bottom_row && row < console_rows; ++row) {
            const int first = run.x / cell_width_px;
            const int last =
                (run.x + static_cast<int>(run.text.size()) * glyph_px - 1) / cell_width_px;
            for (int column = first; column <= last && column < console_columns; ++column) {
                under_console = under_console || console.cell(column, row).written;
            }
        }
        if (!under_console) {
            kept.push_back(run);
        }
    }
    return kept;
}

}  // namespace wirebox
