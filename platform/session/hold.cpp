#include "session/hold.h"

#include <strings.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "keys/key_queue.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

bool forgone = false;

}  // namespace

std::optional<bool> hold_from(const char* setting) {
    if (setting == nullptr || *setting == '\0' || strcasecmp(setting, "off") == 0) {
        return false;
    }
    if (strcasecmp(setting, "on") == 0) {
        return true;
    }
    return std::nullopt;
}

void forgo_hold() {
    forgone = true;
}

#ifdef __EMSCRIPTEN__
// The page keeps its final picture anyway: the setting means nothing there, and its download
// stays without it.
std::string unknown_hold_setting() {
    return {};
}
bool holds_final_picture(const Display&) {
    return false;
}
void hold_final_picture(Display&) {}
#else
std::string unknown_hold_setting() {
    const char* setting = std::getenv("WIREBOX_HOLD");
    if (hold_from(setting)) {
        return {};
    }
    return "WIREBOX_HOLD is " + quoted_name(setting) +
           "; accepted: on, to keep the final picture until a key, or off (in any case)";
}

bool holds_final_picture(const Display& display) {
    return !forgone && hold_from(std::getenv("WIREBOX_HOLD")).value_or(false) &&
           display.shows_pictures() && !display.keeps_picture_after_close();
}

void hold_final_picture(Display& display) {
    if (!holds_final_picture(display)) {
        return;
    }
    KeyQueue keys;
    std::string why;
    if (display.wait_for_key(keys, why) == WaitResult::signalled) {
        const int signal_number = display.ending_signal();
        display.close();
        std::fflush(nullptr);
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        std::_Exit(128 + signal_number);
    }
}
#endif

}  // namespace wirebox
