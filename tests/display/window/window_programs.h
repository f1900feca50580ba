// What the window tests share about the programs they start.
#pragma once

#include <string>

namespace wirebox::test {

// Leaks of the libraries under SDL are not ours; leaks of our own still fail the run.
inline std::string lsan_options() {
    return std::string("suppressions=") + WIREBOX_LSAN_SUPPRESSIONS + ":print_suppressions=0";
}

// The title names the program and how to end it.
inline const std::string boxmove_title = "boxmove \u2014 arrows move, space ends";

}  // namespace wirebox::test
