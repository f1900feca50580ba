// The cost of a recording: a headless cuberot session recorded as a GIF at the raw size, beside
// the same session writing its numbered PNG snapshots, run side by side.
#pragma once

#include "figure_table.h"

namespace wirebox::bench {

Section record_section();

}  // namespace wirebox::bench
