// The figures of the terminal as a user meets it: the program in a pseudo-terminal of a given size,
// arrows typed into it, and the CPU it spends on each picture, beside the chafa tool drawing the
// same picture at the same size.
#pragma once

#include "figure_table.h"

namespace wirebox::bench {

Section terminal_section();
FigureRow idle_in_terminal_row();

}  // namespace wirebox::bench
