// The console's text as the page reads it out: what a sighted user sees on the message line.
#pragma once

#include <string>

#include "screen/console_grid.h"

namespace wirebox {

// The visible characters of every row, as UTF-8: cells never written, and glyphs drawn in their
// own background colour (a line blanked with colour 0), are blanks. Rows are cut after their last
// visible character and blank rows left out; the rest are joined by line feeds.
std::string console_text(const ConsoleGrid& console);

}  // namespace wirebox
