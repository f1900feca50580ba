// What the terminal shows as characters rather than as picture: the console's first row as a
// message row above the picture, and the page's text where the console does not cover it.
#pragma once

#include <chafa.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/terminal/layout.h"
#include "screen/console_grid.h"
#include "screen/text_runs.h"

namespace wirebox {

using TextRow = std::array<ConsoleCell, console_columns>;

bool same_row(const TextRow& a, const TextRow& b);

void append_cursor_to(std::string& out, int row, int column);

// Sets the colour of what is written next to palette colour `colour`, as near as `mode` shows it.
void append_foreground(std::string& out, uint8_t colour, ChafaCanvasMode mode);

// The message row on the terminal's first line: above the picture's left edge when it fits, else
// moved left as far as it must, in the colours `mode` can show.
void append_text_row(std::string& out, const TextRow& row, const Layout& layout,
                     ChafaCanvasMode mode);

// The runs the picture can show as characters: none where the console's written cells lie over
// them (below its first row, which is a row of its own here).
std::vector<TextRun> runs_clear_of_console(std::span<const TextRun> runs,
                                           const ConsoleGrid& console);

}  // namespace wirebox
