/*
 * Starts Xvfb as a child process, learns its display number through a pipe and holds one Xlib
 * connection to it, on which map and damage events arrive. The constructor stores the connection
 * as its last step, so running() is true just when everything worked; the methods that talk to the
 * server use the connection unchecked and need that first. Both kinds of event share one queue,
 * and a method waiting for one kind throws away the others it meets. Callers therefore drain
 * before an action and wait for one kind at a time.
 */
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace wirebox::bench {
namespace {

// A window that went away between its event and our request is no reason to end the bench.
int ignore_x_error(::Display*, XErrorEvent*) {
    // Xlib's default handler would end the process; after this one returns, the failed call
    // reports through its own result.
    return 0;
}

// Held at 0 or above because poll takes a negative timeout as no limit. Part milliseconds are cut
// off, so 0.4 ms left gives 0, and wait_for_event checks the clock itself.
int milliseconds_until(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

struct XServer::Connection {
    ::Display* display = nullptr;
    ::Window root = 0;
    // Matches no event while the damage extension is absent; last_change then finds no change.
    int damage_event = -1;
    ~Connection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

XServer::XServer(int width_px, int height_px) {
    int ready[2];
    // Close-on-exec keeps the pipe out of the programs the bench starts; the child below opens it
    // again for Xvfb alone, as descriptor 3.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    const std::string screen = std::to_string(width_px) + "x" + std::to_string(height_px) + "x24";
    server_ = fork();
    if (server_ == 0) {
        // dup2 onto itself would keep close-on-exec.
        if (ready[1] == 3) {
            fcntl(3, F_SETFD, 0);
        } else {
            dup2(ready[1], 3);
        }
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
               screen.c_str(), static_cast<char*>(nullptr));
        // Ends the copy of the bench without running its exit handlers or flushing its buffers a
        // second time. The pipe closes with it, so the parent learns of a missing Xvfb at once and
        // not after the 10 s.
        _exit(127);
    }
    // While the parent held a write end, a dead Xvfb would not show as end of file.
    close(ready[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Reads up to the newline: "99" and a newline give ":99". The deadline is for the whole
    // number, not for each byte.
    for (;;) {
        pollfd watch{ready[0], POLLIN, 0};
        if (poll(&watch, 1, milliseconds_until(deadline)) <= 0) {
            break;
        }
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(ready[0]);
    if (server_ < 0 || number.empty()) {
        problem_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(name_.c_str());
    if (connection->display == nullptr) {
        problem_ = "no connection to Xvfb";
        return;
    }
    XSetErrorHandler(ignore_x_error);
    ::Display* d = connection->display;
    connection->root = DefaultRootWindow(d);
    // Reports the mapping of the root's direct children, which are the programs' top-level
    // windows.
    XSelectInput(d, connection->root, SubstructureNotifyMask);
    int damage_error = 0;
    int damage_base = 0;
    if (XDamageQueryExtension(d, &damage_base, &damage_error)) {
        // The server assigns the numbers of extension events, so this one is known only at run
        // time.
        connection->damage_event = damage_base + XDamageNotify;
        // Raw rectangles report every drawing; the other levels fall silent until the damage is
        // subtracted. On the root, drawing in the windows below it counts too.
        XDamageCreate(d, connection->root, XDamageReportRawRectangles);
    }
    int xtest[4];
    if (!XTestQueryExtension(d, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        problem_ = "Xvfb has no XTEST";
        return;
    }
    // The server has taken the selections above before any program can start.
    XSync(d, False);
    connection_ = std::move(connection);
}

XServer::~XServer() {
    // Closed while the server still lives, since Xlib ends the process when it finds the
    // connection broken.
    connection_.reset();
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

bool XServer::wait_for_event(Clock::time_point until) {
    ::Display* d = connection_->display;
    for (;;) {
        // Asked before poll, because events Xlib has already read into its queue no longer show on
        // the socket.
        if (XPending(d) > 0) {
            return true;
        }
        pollfd watch{ConnectionNumber(d), POLLIN, 0};
        const int waited = poll(&watch, 1, milliseconds_until(until));
        // poll can return early through rounding or a signal, so only the clock ends the wait,
        // with one last look at the queue.
        if (waited <= 0 && Clock::now() >= until) {
            return XPending(d) > 0;
        }
    }
}

void XServer::drain() {
    // The round trip brings in events caused by earlier requests, so that they are thrown away
    // here and do not turn up later.
    XSync(connection_->display, False);
    while (XPending(connection_->display) > 0) {
        XEvent event;
        XNextEvent(connection_->display, &event);
    }
}

std::optional<XServer::Mapped> XServer::next_map(Clock::time_point deadline) {
    while (wait_for_event(deadline)) {
        XEvent event;
        XNextEvent(connection_->display, &event);
        if (event.type == MapNotify && event.xmap.event == connection_->root) {
            // The time is when the event is read here, so a caller that wants it exact must
            // already be waiting.
            return Mapped{event.xmap.window, Clock::now()};
        }
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> XServer::window_size(unsigned long window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection_->display, window, &attributes) == 0) {
        return std::nullopt;
    }
    return std::pair{attributes.width, attributes.height};
}

void XServer::resize(unsigned long window, int width_px, int height_px) {
    XResizeWindow(connection_->display, window, static_cast<unsigned>(width_px),
                  static_cast<unsigned>(height_px));
    // The server has the new size on return, but the program may not have drawn for it yet.
    XSync(connection_->display, False);
}

void XServer::focus(unsigned long window) {
    XSetInputFocus(connection_->display, window, RevertToPointerRoot, CurrentTime);
    XSync(connection_->display, False);
}

std::vector<uint32_t> XServer::window_pixels(unsigned long window) {
    std::vector<uint32_t> pixels;
    const auto size = window_size(window);
    if (!size) {
        return pixels;
    }
    XImage* image =
        XGetImage(connection_->display, window, 0, 0, static_cast<unsigned>(size->first),
                  static_cast<unsigned>(size->second), AllPlanes, ZPixmap);
    // Null when the server refuses, for instance because the window is no longer on the screen.
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<size_t>(size->first) * size->second);
    for (int y = 0; y < size->second; ++y) {
        for (int x = 0; x < size->first; ++x) {
            // The mask drops bits above the 24 of colour, so that pictures of two programs can be
            // compared as they are.
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return pixels;
}

void XServer::type(const std::string& keysym) {
    ::Display* d = connection_->display;
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Sent without waiting for an answer, so the caller can listen for the change at once.
    XFlush(d);
}

std::optional<Clock::time_point> XServer::last_change(std::chrono::milliseconds quiet,
                                                      Clock::time_point deadline) {
    std::optional<Clock::time_point> last;
    for (;;) {
        // Until the first change the deadline counts, afterwards the quiet time, which starts
        // afresh with each change.
        const Clock::time_point until = last ? *last + quiet : deadline;
        if (!wait_for_event(until)) {
            return last;
        }
        XEvent event;
        XNextEvent(connection_->display, &event);
        if (event.type == connection_->damage_event) {
            last = Clock::now();
        }
        // Bounds the wait for a program that draws without pause: with a deadline 3 s after the
        // key, it ends about 8 s after it.
        if (last && Clock::now() > deadline + std::chrono::seconds(5)) {
            return last;
        }
    }
}

}  // namespace wirebox::bench
