#include "display/window/x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <cstring>

namespace wirebox {
namespace {

void (*connection_broken)() = nullptr;
::Window our_window = 0;
::Display* our_display = nullptr;
bool window_gone = false;
int (*previous_error_handler)(::Display*, XErrorEvent*) = nullptr;
int (*previous_io_error_handler)(::Display*) = nullptr;
bool watching = false;

// The waking thread's connection: set and cleared only while that thread does not run.
::Display* wake_display = nullptr;
::Window wake_window = 0;
::Atom wake_message = 0;
std::atomic<bool> wake_broken = false;
::Display* abandoned_wake_display = nullptr;

// Called by Xlib after the handler for a broken connection: unlike its default, the process
// goes on.
void keep_running(::Display*, void*) {}

int on_x_error(::Display* display, XErrorEvent* error) {
    if (display == wake_display) {
        return 0;
    }
    // SDL asks about windows of other clients (the desktop's, drag and drop) that may vanish at
    // any time: only errors about our own window mean anything to us.
    if (our_window != 0 && error->resourceid == our_window) {
        window_gone = true;
    }
    return 0;
}

int on_x_io_error(::Display* display) {
    if (display == wake_display) {
        wake_broken = true;
        return 0;
    }
    if (connection_broken != nullptr) {
        connection_broken();
    }
    return 0;  // outside any call of ours: Xlib ends the process as it always did
}

::Display* x_display_of(SDL_Window* window, ::Window* id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    if (id != nullptr) {
        *id = info.info.x11.window;
    }
    return info.info.x11.display;
}

}  // namespace

void watch_x(void (*broken)()) {
    connection_broken = broken;
    our_window = 0;
    window_gone = false;
    if (!watching) {
        previous_error_handler = XSetErrorHandler(on_x_error);
        previous_io_error_handler = XSetIOErrorHandler(on_x_io_error);
        watching = true;
    }
}

void unwatch_x() {
    if (watching) {
        XSetErrorHandler(previous_error_handler);
        XSetIOErrorHandler(previous_io_error_handler);
        watching = false;
    }
    our_window = 0;
    our_display = nullptr;
    connection_broken = nullptr;
}

bool watch_x_window(SDL_Window* window) {
    ::Window id = 0;
    our_display = x_display_of(window, &id);
    if (our_display == nullptr) {
        return false;
    }
    our_window = id;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

bool x_window_gone(const SDL_Event* event) {
    if (event != nullptr && event->type == SDL_SYSWMEVENT &&
        event->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event->syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == our_window) {
            window_gone = true;
        }
    }
    return window_gone;
}

bool x_set_title(const char* utf8) {
    if (our_display == nullptr) {
        return false;
    }
    char* list[] = {const_cast<char*>(utf8)};
    XTextProperty legacy{};
    if (Xutf8TextListToTextProperty(our_display, list, 1, XStdICCTextStyle, &legacy) >= Success) {
        XSetWMName(our_display, our_window, &legacy);
        XFree(legacy.value);
    }
    XChangeProperty(our_display, our_window, XInternAtom(our_display, "_NET_WM_NAME", False),
                    XInternAtom(our_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8),
                    static_cast<int>(std::strlen(utf8)));
    XFlush(our_display);
    return true;
}

bool x_start_wakeup() {
    if (our_display == nullptr || our_window == 0) {
        return false;
    }
    ::Display* const display = XOpenDisplay(DisplayString(our_display));
    if (display == nullptr) {
        return false;
    }
    XSetIOErrorExitHandler(display, keep_running, nullptr);
    wake_broken = false;
    wake_display = display;
    wake_window = our_window;
    wake_message = XInternAtom(display, "WIREBOX_WAKE", False);
    return true;
}

void x_wake() {
    if (wake_display == nullptr || wake_broken) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = wake_window;
    event.xclient.message_type = wake_message;
    event.xclient.format = 32;
    XSendEvent(wake_display, wake_window, False, NoEventMask, &event);
    XFlush(wake_display);
}

void x_stop_wakeup() {
    if (wake_display == nullptr) {
        return;
    }
    if (wake_broken) {
        // Xlib keeps a broken connection locked for the thread that found the break: closing
        // it here would wait for ever. It is kept, as the process is about to end.
        abandoned_wake_display = wake_display;
    } else {
        XCloseDisplay(wake_display);
    }
    wake_display = nullptr;
    wake_window = 0;
}

int x_wait_for_events(int timeout_ms) {
    if (our_display == nullptr) {
        return -1;
    }
    // What is sent must reach the server before we sleep on its answer; what Xlib has already
    // read would not wake the poll.
    XFlush(our_display);
    if (XEventsQueued(our_display, QueuedAlready) > 0) {
        return 1;
    }
    pollfd connection{ConnectionNumber(our_display), POLLIN, 0};
    return poll(&connection, 1, timeout_ms) > 0 ? 1 : 0;
}

void x_sync() {
    if (our_display != nullptr) {
        XSync(our_display, False);
    }
}

}  // namespace wirebox
