// The published console operations: keys, and text over the graphics screen.
#include "console.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "display/exit_status.h"
#include "graphics.h"
#include "session/graphics_session.h"
#include "session/hold.h"
#include "session/key_input.h"
#include "session/test_hooks.h"
#include "text/program_name.h"

namespace wirebox {
namespace {

[[noreturn]] void end_session(WaitResult result, const std::string& why) {
    const int signal_number =
        result == WaitResult::signalled ? session().display->ending_signal() : 0;
    forgo_hold();
    closegraph();
    if (hooks().on_end) {
        hooks().on_end(result);
    }
    switch (result) {
        case WaitResult::closed_by_user:
            std::exit(0);
        case WaitResult::signalled:
            // Ended as the signal itself would have ended it, now that the window is closed.
            end_by_signal(signal_number);
        case WaitResult::input_ended:
            std::fprintf(stderr, "%s: keyboard input ended%s%s\n", program_name(),
                         why.empty() ? "" : ": ", why.c_str());
            std::exit(exit_input_ended);
        default:
            std::fprintf(stderr, "%s: the display was lost%s%s\n", program_name(),
                         why.empty() ? "" : ": ", why.c_str());
            std::exit(exit_display_lost);
    }
}

}  // namespace

void write_console(std::string_view bytes) {
    Session& s = session();
    s.write_console([bytes](ConsoleGrid& console) { console.write(bytes); });
}

namespace {

int graphics_mode_getch(Session& s) {
    // A picture can only be seen while the program waits, so it goes to the display here, once,
    // and only when it changed; with the next code already queued nobody could see it.
    if (s.keys.empty()) {
        s.present_if_changed();
    }
    if (hooks().on_key_wait) {
        hooks().on_key_wait(s.screen);
    }
    if (s.snapshots.active()) {
        s.snapshots.take(s.composed());
    }
    while (s.keys.empty()) {
        std::string why;
        const WaitResult result = wait_for_codes(*s.display, s.keys, why);
        if (result != WaitResult::key) {
            end_session(result, why);
        }
    }
    return s.keys.pop();
}

}  // namespace
}  // namespace wirebox

int getch() {
    using namespace wirebox;
    start_key_input();
    Session& s = session();
    const int code = s.is_open() ? graphics_mode_getch(s) : text_mode_getch();
    log_key(static_cast<uint8_t>(code));
    return code;
}

void textcolor(int16_t newcolor) {
    using namespace wirebox;
    session().set_text_color(newcolor);
}

void clreol() {
    using namespace wirebox;
    Session& s = session();
    s.write_console([](ConsoleGrid& console) { console.clreol(); });
}
