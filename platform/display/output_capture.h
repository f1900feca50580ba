// While the graphics mode is open, what the program writes to standard output (its insertions
// into std::cout) lands in the console grid and shows at the next key wait. Natively std::cout's
// buffer is swapped (session/cout_capture.cpp); the browser takes standard output itself
// (display/browser/output_capture.cpp), so that no stream library is downloaded with a program
// that never uses one.
#pragma once

#include <string_view>

namespace wirebox {

void capture_standard_output();
// Gives standard output back; nothing happens when it is not captured.
void release_standard_output();

// Where the captured bytes go: the console, as shown.
void write_console(std::string_view bytes);

}  // namespace wirebox
