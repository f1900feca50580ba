// The figures of whole headless processes: start to the first key wait and out again (its input
// ends there), and peak memory over a session.
#pragma once

#include <vector>

#include "figure_table.h"

namespace wirebox::bench {

std::vector<FigureRow> start_up_rows();
std::vector<FigureRow> peak_memory_rows();

}  // namespace wirebox::bench
