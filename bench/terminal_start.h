// Exec to the first picture in a terminal, beside a program that only starts and ends there.
#pragma once

#include "figure_table.h"

namespace wirebox::bench {

FigureRow terminal_start_row();

}  // namespace wirebox::bench
