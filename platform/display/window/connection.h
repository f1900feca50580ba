// Xlib ends the process when its connection to the X server breaks. Every call into SDL runs
// under `guarded`, and the handler jumps back there instead, so that the core can report a lost
// display. Nothing between the jump and its target may have a destructor to run: guarded code
// makes its strings and objects only between the calls into SDL that may talk to the X server
// (SDL_GetError does not), never across one, and a window canvas calls SDL in release(), not in
// its destructor.
#pragma once

#include <csetjmp>
#include <string>

namespace wirebox {

inline std::jmp_buf* connection_guard = nullptr;
inline bool connection_lost = false;
inline std::string lost_reason = "the connection to the window system was lost";

// For watch_x: called by Xlib when the connection broke.
inline void on_connection_broken() {
    connection_lost = true;
    if (connection_guard != nullptr) {
        std::longjmp(*connection_guard, 1);
    }
}

// Runs `body`; false when the connection was lost before or during it.
template <typename Body>
bool guarded(Body&& body) {
    if (connection_lost) {
        return false;
    }
    std::jmp_buf target;
    std::jmp_buf* const outer = connection_guard;
    if (setjmp(target) != 0) {
        connection_guard = outer;
        return false;
    }
    connection_guard = &target;
    body();
    connection_guard = outer;
    return true;
}

}  // namespace wirebox
