// The launcher's start with nothing to rebuild, beside Ninja's look at the same build followed by
// the program itself.
#pragma once

#include "figure_table.h"

namespace wirebox::bench {

FigureRow launcher_start_row();

}  // namespace wirebox::bench
