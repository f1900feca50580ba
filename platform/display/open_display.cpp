/*
 * Picks the one display a program runs on and opens it. The settings in the environment are
 * checked first, and one that is not understood ends the process before anything opens. A browser
 * display, where one is built, comes before the back end WIREBOX_DISPLAY names; a named back end
 * that fails is not replaced by another. Left to choose, the window is tried before the terminal,
 * and the reasons for failure are joined into `why`.
 */
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "captures/capture_shape.h"
#include "display/display.h"
#include "display/pixel_shape.h"
#include "files/quoted_name.h"
#include "session/hold.h"
#include "session/program_name.h"

namespace wirebox {
namespace {

enum class DisplayChoice { automatic, window, terminal, headless };

// An empty optional means a name that is not understood, kept apart from unset or empty, which
// both mean automatic: "Window" gives window, "screen" gives nullopt.
std::optional<DisplayChoice> display_choice_from(const char* setting) {
    if (setting == nullptr || *setting == '\0') {
        return DisplayChoice::automatic;
    }
    for (const auto& [name, choice] : {std::pair{"window", DisplayChoice::window},
                                       std::pair{"terminal", DisplayChoice::terminal},
                                       std::pair{"headless", DisplayChoice::headless}}) {
        if (strcasecmp(setting, name) == 0) {
            return choice;
        }
    }
    return std::nullopt;
}

// The display if it opens, else nullptr with the reason in `why`.
std::unique_ptr<Display> open_or_discard(std::unique_ptr<Display> display, const std::string& title,
                                         std::string& why) {
    // A null display passes straight through, so the reason its maker left in `why` stays. One
    // that fails to open is destroyed here without a call to close.
    if (display && !display->open(title, why)) {
        display.reset();
    }
    return display;
}

}  // namespace

bool window_system_available() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset.
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::string unknown_setting() {
    const char* display = std::getenv("WIREBOX_DISPLAY");
    // Null and empty both parse as automatic, so quoted_name is reached only with a real value.
    if (!display_choice_from(display)) {
        return "WIREBOX_DISPLAY is " + quoted_name(display) +
               "; accepted: window, terminal, headless (in any case), or unset to choose by itself";
    }
    const char* aspect = std::getenv("WIREBOX_ASPECT");
    if (!pixel_aspect_from(aspect)) {
        return "WIREBOX_ASPECT is " + quoted_name(aspect) +
               "; accepted: square (in any case), or unset for the 4:3 shape";
    }
    // The first complaint found is the one reported; an empty result means there is none.
    if (std::string hold = unknown_hold_setting(); !hold.empty()) {
        return hold;
    }
    return unknown_capture_setting();
}

void exit_on_unknown_setting() {
    if (const std::string unknown = unknown_setting(); !unknown.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_name(), unknown.c_str());
        std::exit(exit_unknown_setting);
    }
}

std::unique_ptr<Display> open_display(const std::string& title, std::string& why) {
    exit_on_unknown_setting();
    // Kept apart from `why`, so that the lack of a browser display is not reported as the reason
    // for a later failure.
    std::string no_page;
    if (auto page = make_browser_display(no_page)) {
        // Where the page is built it is the only display there is.
        return open_or_discard(std::move(page), title, why);
    }
    const DisplayChoice choice =
        display_choice_from(std::getenv("WIREBOX_DISPLAY")).value_or(DisplayChoice::automatic);
    if (choice != DisplayChoice::automatic) {
        std::unique_ptr<Display> display =
            choice == DisplayChoice::window     ? make_window_display(why)
            : choice == DisplayChoice::terminal ? make_terminal_display(why)
                                                : make_headless_display(why);
        return open_or_discard(std::move(display), title, why);
    }

    // This wording stands only when neither variable is set; otherwise the window's maker and open
    // are handed the same string for their own reason.
    std::string window_why = "no window system was found (DISPLAY and WAYLAND_DISPLAY are unset)";
    if (window_system_available()) {
        if (auto display = open_or_discard(make_window_display(window_why), title, window_why)) {
            return display;
        }
    }
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::string terminal_why;
        if (auto display =
                open_or_discard(make_terminal_display(terminal_why), title, terminal_why)) {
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
