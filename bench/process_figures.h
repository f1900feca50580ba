// The figures of whole processes: start-up, peak memory, and the CPU a program uses while it
// waits for a key.
#pragma once

#include <vector>

#include "figure_table.h"

namespace wirebox::bench {

std::vector<FigureRow> start_up_rows();
std::vector<FigureRow> peak_memory_rows();
FigureRow idle_in_terminal_row();
FigureRow idle_in_window_row();

}  // namespace wirebox::bench
