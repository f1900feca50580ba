// The figures of the window as a user meets it: a private X server, keys typed through XTEST, the
// picture seen changing on the server, and the CPU the whole process used for it.
#pragma once

#include <vector>

#include "figure_table.h"

namespace wirebox::bench {

// CPU per key and key to picture at each window size, beside the plain SDL2 program; peak memory
// and threads.
std::vector<Section> window_key_sections();
// Exec to window mapped, how often it is mapped, memory and threads, beside dosbox.
Section window_start_section();
FigureRow idle_in_window_row();

}  // namespace wirebox::bench
