#include "display/terminal/text.h"

#include <algorithm>

#include "keys/cp866.h"
#include "screen/palette.h"

namespace wirebox {
namespace {

// The attribute's colours as the terminal can show them: exact where it takes any colour,
// else the nearest of its own sixteen.
void append_colours(std::string& out, uint8_t attr, ChafaCanvasMode mode) {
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
    if (mode == CHAFA_CANVAS_MODE_FGBG || mode == CHAFA_CANVAS_MODE_FGBG_BGFG) {
        return;
    }
    // Our colour order is blue-green-red in the bits; the terminal's is red-green-blue.
    constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const bool bright = fg >= 8 && mode != CHAFA_CANVAS_MODE_INDEXED_8;
    out += "\x1b[" + std::to_string((bright ? 90 : 30) + ansi[fg & 7]) + ';' +
           std::to_string(40 + ansi[bg]) + 'm';
}

}  // namespace

bool same_row(const TextRow& a, const TextRow& b) {
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](const ConsoleCell& x, const ConsoleCell& y) {
                          return x.ch == y.ch && x.attr == y.attr && x.written == y.written;
                      });
}

void append_cursor_to(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

void append_text_row(std::string& out, const TextRow& row, const Layout& layout,
                     ChafaCanvasMode mode) {
    int used = 0;
    for (int column = 0; column < console_columns; ++column) {
        if (row[column].written) {
            used = column + 1;
        }
    }
    const int start = std::min(layout.left, std::max(0, layout.columns - used));
    const int shown = std::min(used, layout.columns - start);
    out += "\x1b[0m";
    append_cursor_to(out, 0, 0);
    out += "\x1b[2K";
    append_cursor_to(out, 0, start);
    int attr = -1;
    for (int column = 0; column < shown; ++column) {
        const ConsoleCell& cell = row[column];
        const int wanted = cell.written ? cell.attr : -1;
        if (wanted != attr) {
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
        const int bottom_row = (run.y + glyph_px - 1) / cell_height_px;
        bool under_console = false;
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
