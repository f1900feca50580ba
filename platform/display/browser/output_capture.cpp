// Standard output taken at its file descriptor: the page's side (display.js) hands every write to
// fd 1 back here while the graphics mode is open.
#include "display/output_capture.h"

#include <emscripten.h>

#include <cstdio>

namespace wirebox {
namespace {

EM_JS(void, wirebox_browser_capture_output, (int capture),
      { Module.wireboxScreen.captureOutput(Boolean(capture)); });

bool captured = false;

// Unbuffered from the start, before any output as setvbuf requires, so that text without a line
// feed (a message ending in a carriage return) arrives at once, as it does into std::cout's
// buffer natively; the page's own output still gathers whole lines.
[[maybe_unused]] const bool unbuffered = [] {
    return std::setvbuf(stdout, nullptr, _IONBF, 0) == 0;
}();

}  // namespace

void capture_standard_output() {
    wirebox_browser_capture_output(1);
    captured = true;
}

void release_standard_output() {
    if (captured) {
        wirebox_browser_capture_output(0);
        captured = false;
    }
}

}  // namespace wirebox

// Called by the page with bytes written to standard output while it is captured.
extern "C" EMSCRIPTEN_KEEPALIVE void wirebox_browser_console_write(const char* bytes, int count) {
    wirebox::write_console(std::string_view(bytes, static_cast<size_t>(count)));
}
