/*
 * Picks the display a run draws on and returns it already open. A browser display goes before
 * everything else, then a named choice is tried alone, and the automatic choice goes from window
 * to terminal, never to headless. When the automatic choice fails, `why` joins the reasons met on
 * the way.
 */
#include <unistd.h>

#include <cstdlib>

#include "display/display.h"

namespace wirebox {
namespace {

// The display if it opens, else nullptr with the reason in `why`.
std::unique_ptr<Display> open_or_discard(std::unique_ptr<Display> display, const std::string& title,
                                         std::string& why) {
    // A null display passes through with `why` as it stands; one that fails to open is destroyed
    // here, before another is tried.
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

std::unique_ptr<Display> open_display(const std::string& title, DisplayChoice choice,
                                      const DisplaySettings& settings, std::string& why) {
    // Kept apart from `why`, so that having no page is not reported to the caller.
    std::string no_page;
    if (auto page = make_browser_display(settings, no_page)) {
        // Where the page is built it is the only display there is.
        return open_or_discard(std::move(page), title, why);
    }
    // A named choice has no fallback: a terminal that cannot open gives nullptr, not a window.
    if (choice != DisplayChoice::automatic) {
        std::unique_ptr<Display> display =
            choice == DisplayChoice::window     ? make_window_display(settings, why)
            : choice == DisplayChoice::terminal ? make_terminal_display(settings, why)
                                                : make_headless_display(settings, why);
        return open_or_discard(std::move(display), title, why);
    }

    std::string window_why = "no window system was found (DISPLAY and WAYLAND_DISPLAY are unset)";
    if (window_system_available()) {
        if (auto display =
                open_or_discard(make_window_display(settings, window_why), title, window_why)) {
            return display;
        }
    }
    // Both ends must be a terminal: with output redirected to a file, the run ends in the last
    // message below.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::string terminal_why;
        if (auto display = open_or_discard(make_terminal_display(settings, terminal_why), title,
                                           terminal_why)) {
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
