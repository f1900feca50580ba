/*
 * Decides whether the end of the program waits on its last picture, and carries out an end by
 * signal. closegraph asks holds_final_picture before handing over that picture, and
 * hold_final_picture asks again before waiting. Once forgo_hold has run, both answer no for the
 * rest of the process.
 */
#include "session/hold.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "display/exit_status.h"
#include "keys/key_queue.h"
#include "session/settings.h"

namespace wirebox {
namespace {

bool forgone = false;

}  // namespace

void forgo_hold() {
    forgone = true;
}

void end_by_signal(int signal_number) {
    // Death by a signal skips the flushing that a normal exit does.
    std::fflush(nullptr);
    // A handler still installed would catch the raise; _Exit below covers a signal that does not
    // end the process, such as a blocked one.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    std::_Exit(exit_by_signal(signal_number));
}

#ifdef __EMSCRIPTEN__
// The page keeps its final picture anyway: the setting means nothing there, and its download
// stays without the wait.
bool holds_final_picture(const Display&) {
    return false;
}
void hold_final_picture(Display&) {}
#else
bool holds_final_picture(const Display& display) {
    return !forgone && settings().hold && display.shows_pictures() &&
           !display.keeps_picture_after_close();
}

void hold_final_picture(Display& display) {
    if (!holds_final_picture(display)) {
        return;
    }
    // The key that ends the wait stays in this local queue and never reaches the program.
    KeyQueue keys;
    std::string why;
    if (display.wait_for_key(keys, why) == WaitResult::signalled) {
        const int signal_number = display.ending_signal();
        // end_by_signal does not return, so closegraph would never get to close the display.
        display.close();
        end_by_signal(signal_number);
    }
}
#endif

}  // namespace wirebox
