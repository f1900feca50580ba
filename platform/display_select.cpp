/*
 * Picks the display a run draws on and returns it already open, or null with the reason in why. A
 * non-empty WIREBOX_DISPLAY decides alone; otherwise a window is tried first and then a terminal,
 * each made and opened through open_made, and the two reasons are joined when neither works.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "display.h"

namespace wirebox {
namespace {

// Destroys a display that fails to open, so a null result covers both a failed make and a failed
// open; null passes straight through.
std::unique_ptr<Display> open_made(std::unique_ptr<Display> display, const std::string& title,
                                   std::string& why) {
    if (display && !display->open(title, why)) {
        display.reset();
    }
    return display;
}

}  // namespace

bool window_system_available() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::unique_ptr<Display> open_display(const std::string& title, std::string& why) {
    const char* chosen = std::getenv("WIREBOX_DISPLAY");
    if (chosen != nullptr && *chosen != '\0') {
        std::unique_ptr<Display> display;
        if (std::strcmp(chosen, "window") == 0) {
            display = make_window_display(why);
        } else if (std::strcmp(chosen, "terminal") == 0) {
            display = make_terminal_display(why);
        } else if (std::strcmp(chosen, "headless") == 0) {
            display = make_headless_display(why);
        } else {
            why = std::string("WIREBOX_DISPLAY is \"") + chosen +
                  "\"; set it to window, terminal or headless, or leave it unset";
            return nullptr;
        }
        // A display named by the user has no fallback: if it fails to open, the caller gets null
        // and its reason.
        return open_made(std::move(display), title, why);
    }

    std::string window_why = "no window system was found (DISPLAY and WAYLAND_DISPLAY are unset)";
    if (window_system_available()) {
        if (auto display = open_made(make_window_display(window_why), title, window_why)) {
            return display;
        }
    }
    // Both ends must be a terminal: with output piped to a file this is skipped, and headless is
    // suggested but not chosen unasked.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::string terminal_why;
        if (auto display = open_made(make_terminal_display(terminal_why), title, terminal_why)) {
            return display;
        }
        why = window_why + ", and the terminal could not be used: " + terminal_why;
        return nullptr;
    }
    why = window_why +
          ", and standard input and output are not a terminal; "
          "set WIREBOX_DISPLAY=headless to run without a screen";
    return nullptr;
}

}  // namespace wirebox
