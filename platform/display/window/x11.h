// What only Xlib tells: a broken connection to the X server, and a window destroyed by another
// client. Apart from the rest because Xlib's header defines many macros.
#pragma once

#include <SDL.h>

namespace wirebox {

// Sets Xlib's handlers. Called before SDL opens its connection, so that SDL keeps them as the
// ones it hands back. An error about our window marks it gone instead of ending the process;
// a broken connection calls `broken`, which must not return.
void watch_x(void (*broken)());
// Gives Xlib back the handlers it had before watch_x.
void unwatch_x();
// Tells the handlers which window is ours; false when SDL does not show it through X.
bool watch_x_window(SDL_Window* window);
// True once our window is known to be destroyed: by an error about it, or by `event` (an SDL
// window-system event, when enabled) saying so.
bool x_window_gone(const SDL_Event* event);
// Sets the title of our window, given in UTF-8, whatever the locale; false when it is not on X.
bool x_set_title(const char* utf8);
// Wakes SDL's wait for events from another thread with a message to our window, sent over a
// connection of its own. SDL's own wakeup shares SDL's connection, and a break found there
// ends the process on the waking thread, with the program still running on the main one: a
// break on this one only stops the wakeups, and the main thread finds it on its own
// connection. Start and stop on the main thread, around the waking thread's life; start
// returns false when our window is not shown through X.
bool x_start_wakeup();
void x_wake();
void x_stop_wakeup();
// Waits up to `timeout_ms` (forever when negative) for news from the X server, without taking
// any: 1 when some came or is already read and queued, 0 when the time passed or a signal came,
// -1 when the window is not on X (SDL's own wait is then the only way).
int x_wait_for_events(int timeout_ms);
// Returns when the X server has handled every request sent so far, so that errors about them
// reach our handler and not Xlib's.
void x_sync();

}  // namespace wirebox
