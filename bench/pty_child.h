// A program in a pseudo-terminal of its own, as a terminal emulator starts it, for the terminal's
// figures.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace wirebox::bench {

struct Cells {
    int columns;
    int rows;
};

struct InPty {
    pid_t pid = -1;
    int master = -1;
};

// Starts `command` as the leader of its own session on a new pseudo-terminal of `cells`, with a
// pixel size of 10 x 20 per cell, as a terminal emulator reports it.
InPty start_in_pty(std::vector<std::string> command, Cells cells);

}  // namespace wirebox::bench
