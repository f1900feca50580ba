// The figures of the terminal pictures as users meet them: boxmove in real terminals on a private
// X server (xterm for Braille and sixel, kitty for its graphics protocol), arrows typed, and per
// key the program's, the terminal's and the X server's CPU, the time from key to picture and the
// bytes written, beside img2sixel on the same picture and the bytes of the changed cells alone.
#pragma once

#include "figure_table.h"

namespace wirebox::bench {

Section real_terminal_section();

}  // namespace wirebox::bench
