/*
 * Builds a private X desktop for window tests: an Xvfb server and an openbox window manager with a
 * temporary directory for their logs, configuration and frame buffer. The constructor brings these
 * up in order, since openbox needs the display number that Xvfb reports, and records a failure in
 * problem_ instead of throwing. Afterwards the query and typing methods go through run, which
 * starts a command-line X tool on that display and captures its output, while screenshot reads the
 * server's frame buffer file directly. Child starts the programs under test with the environment
 * it is given. Processes are forked here and ended through the same helpers, where a pid of -1
 * means there is nothing left to stop.
 */
#include "x_desktop.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

// Openbox without its stock key bindings: those take PrintScreen for a screenshot tool.
constexpr const char* openbox_config = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

// Called in a forked child before exec, so the test process keeps its own environment. An empty
// value removes the variable, so a caller cannot set one to the empty string.
void apply(const std::map<std::string, std::string>& env) {
    for (const auto& [name, value] : env) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

// Replaces the process and never returns. The pointers refer to argv's own strings, which must
// live until execvp. If the program cannot be started the exit code is 127, as in a shell; _exit
// skips the exit handlers and stdio buffers copied from the parent.
[[noreturn]] void exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Polls every 10 ms, and checks the child before the clock, so even a zero timeout notices one
// that has already ended. Success reaps the child, after which its pid must not be used again. A
// death by signal is reported as 128 plus its number: SIGTERM, 15, gives 143. On a timeout or a
// waitpid error status is left unchanged.
bool wait_for(pid_t pid, std::chrono::milliseconds timeout, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wstatus = 0;
        const pid_t got = waitpid(pid, &wstatus, WNOHANG);
        if (got == pid) {
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            return true;
        }
        if (got < 0 || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

void end(pid_t& pid) {
    // kill with 0 or -1 would signal a whole process group or every process it may reach, so an
    // unstarted or already ended child must stop here.
    if (pid <= 0) {
        return;
    }
    int status = 0;
    kill(pid, SIGTERM);
    if (!wait_for(pid, 5s, status)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Marks the child as reaped, so a second call does nothing.
    pid = -1;
}

// Widening each byte first keeps the shifts unsigned. Bytes 00 00 05 78 give 1400.
uint32_t big_endian(const unsigned char* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& dir, const std::string& stderr_path) {
    pid_ = fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(err, 2);
        // Comes after the log is opened, so a relative stderr_path is resolved against the
        // parent's directory, not dir.
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        apply(env);
        exec(argv);
    }
}

Child::~Child() {
    end(pid_);
}

bool Child::wait(std::chrono::milliseconds timeout, int& status) {
    if (pid_ <= 0 || !wait_for(pid_, timeout, status)) {
        return false;
    }
    // The child has been reaped and its pid may be reused, so the destructor must not signal it.
    pid_ = -1;
    return true;
}

bool Child::running() {
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

bool XDesktop::xvfb_installed() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        if (access((std::string(dir) + "/Xvfb").c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

namespace {

// Whether a window mapped now is shown within `timeout`.
bool shows_a_new_window(::Display* x, std::chrono::milliseconds timeout) {
    const ::Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 8, 8, 0, 0, 0);
    // Selected before mapping, or the MapNotify could be missed.
    XSelectInput(x, window, StructureNotifyMask);
    XMapWindow(x, window);
    XFlush(x);
    bool mapped = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (XCheckTypedWindowEvent(x, window, MapNotify, &event)) {
            mapped = true;
        } else {
            // Sleeps until the server sends something, at most 20 ms, so the deadline is still
            // checked regularly.
            pollfd readable{ConnectionNumber(x), POLLIN, 0};
            poll(&readable, 1, 20);
        }
    }
    XDestroyWindow(x, window);
    // Waits for the server to handle the destroy and discards queued events, so the next try
    // starts with an empty queue.
    XSync(x, True);
    return mapped;
}

}  // namespace

// openbox says it runs (wmctrl finds it) before it handles every window mapped: one mapped in
// that moment can stay unmapped for ever, with SDL waiting for it to be shown. A window of our
// own, shown, says that the next one will be.
bool XDesktop::frames_new_windows(const std::string& display) {
    ::Display* const x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        // Each try maps a fresh window, because one mapped too early may never be shown however
        // long it is waited for.
        shown = shows_a_new_window(x, 1s);
    }
    XCloseDisplay(x);
    return shown;
}

XDesktop::XDesktop() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wirebox-window-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path. dir_ is set only on
    // success, and the destructor removes nothing while it is empty.
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "no temporary directory";
        return;
    }
    dir_ = pattern;
    std::ofstream(dir_ + "/openbox.xml") << openbox_config;

    // Xvfb picks a free display number itself and tells it once it accepts connections.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        problem_ = "no pipe";
        return;
    }
    server_ = fork();
    if (server_ == 0) {
        // The copy on descriptor 3 stays open across exec, as dup2 does not carry over
        // close-on-exec; it is the number passed to -displayfd.
        dup2(ready[1], 3);
        const int err = ::open((dir_ + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 1);
        dup2(err, 2);
        exec({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
              std::to_string(width_px) + "x" + std::to_string(height_px) + "x24", "-fbdir", dir_});
    }
    // With the parent's write end closed, a server that dies early gives end of file at once
    // instead of a 20 second wait.
    close(ready[1]);
    std::string number;
    pollfd wait_ready{ready[0], POLLIN, 0};
    // Reads byte by byte up to the newline: "99\n" makes the display ":99". The 20 seconds apply
    // to each byte, and no digits at all means the server failed.
    while (poll(&wait_ready, 1, 20000) == 1) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not start (see " + dir_ + "/xvfb.log)";
        return;
    }
    display_ = ":" + number;

    window_manager_ = fork();
    if (window_manager_ == 0) {
        const int err = ::open((dir_ + "/openbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 1);
        dup2(err, 2);
        apply(env());
        exec({"openbox", "--config-file", dir_ + "/openbox.xml"});
    }
    if (!eventually([&] { return run({"wmctrl", "-m"}) == 0; })) {
        problem_ = "openbox did not come up on " + display_;
    } else if (!frames_new_windows(display_)) {
        problem_ = "openbox on " + display_ + " does not show new windows";
    }
}

// The window manager is a client of the server, so it goes first; the directory goes last, as both
// processes keep files in it.
XDesktop::~XDesktop() {
    end(window_manager_);
    end(server_);
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::map<std::string, std::string> XDesktop::env(std::map<std::string, std::string> extra) const {
    // The two display variables override the caller's, so a program cannot reach another desktop;
    // the empty one is unset by apply. The try_emplace defaults below give way to values in extra.
    extra["DISPLAY"] = display_;
    extra["WAYLAND_DISPLAY"] = "";
    // No user folders of whoever runs the tests: PrintScreen saves where the program runs.
    extra.try_emplace("XDG_CONFIG_HOME", dir_ + "/config");
    extra.try_emplace("WIREBOX_SAVE_DIR", "");
    return extra;
}

// Returns the exit status as wait_for encodes it, or -1 if there is no pipe or the command had to
// be killed. Output is drained before waiting, since a child blocked on a full pipe would never
// exit.
int XDesktop::run(const std::vector<std::string>& argv, std::string* out) const {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], 1);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        apply(env());
        exec(argv);
    }
    close(output[1]);
    std::string text;
    char buffer[4096];
    pollfd readable{output[0], POLLIN, 0};
    while (poll(&readable, 1, 20000) == 1) {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    close(output[0]);
    int status = -1;
    if (!wait_for(pid, 20s, status)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    // Filled in even when the command exits with a non-zero status.
    if (out != nullptr) {
        *out = text;
    }
    return status;
}

std::string XDesktop::find_window(const std::string& title) const {
    // Compared as bytes: xdotool's patterns do not match UTF-8 titles in every locale.
    std::string id;
    eventually([&] {
        std::string ids;
        // The pattern matches any non-empty name; the exact comparison follows below, with the
        // newline that xdotool prints after the name.
        if (run({"xdotool", "search", "--onlyvisible", "--name", "."}, &ids) != 0) {
            return false;
        }
        std::istringstream each(ids);
        for (std::string candidate; std::getline(each, candidate);) {
            std::string name;
            if (run({"xdotool", "getwindowname", candidate}, &name) == 0 && name == title + "\n") {
                id = candidate;
                return true;
            }
        }
        return false;
    });
    // Still empty if no window had the title before eventually gave up.
    return id;
}

bool XDesktop::type(const std::string& window, const std::vector<std::string>& keys) const {
    // The key command below names no window, so the keys go to whichever has the focus; it must be
    // set first, and is retried while the window is not ready for it.
    if (!eventually([&] { return run({"xdotool", "windowfocus", "--sync", window}) == 0; })) {
        return false;
    }
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return run(argv) == 0;
}

namespace {

// A value of `xdotool getwindowgeometry --shell`, or -1.
int geometry_value(const std::string& out, const std::string& name) {
    const size_t at = out.find(name + "=");
    // atoi stops at the line's end: "WIDTH=1400\nHEIGHT=1050" gives 1400 for WIDTH.
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size() + 1);
}

}  // namespace

bool XDesktop::window_size(const std::string& window, int& width, int& height) const {
    std::string out;
    if (run({"xdotool", "getwindowgeometry", "--shell", window}, &out) != 0) {
        return false;
    }
    width = geometry_value(out, "WIDTH");
    height = geometry_value(out, "HEIGHT");
    return width > 0 && height > 0;
}

bool XDesktop::window_position(const std::string& window, int& x, int& y) const {
    // xwininfo, as xdotool counts the window manager's frame twice.
    std::string out;
    if (run({"xwininfo", "-id", window}, &out) != 0) {
        return false;
    }
    const auto value = [&](const std::string& label) {
        const size_t at = out.find(label);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
    };
    x = value("Absolute upper-left X:");
    y = value("Absolute upper-left Y:");
    // A missing label gives -1, so a window placed left of or above the screen also counts as a
    // failure.
    return x >= 0 && y >= 0;
}

// Xvfb keeps its frame buffer as an XWD file: a big-endian header, a colour map, then pixels.
Screenshot XDesktop::screenshot() const {
    Screenshot shot;
    std::ifstream file(dir_ + "/Xvfb_screen0", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // Fields are four bytes each and the highest one read, 19, ends at byte 80, so this length
    // covers them all.
    if (bytes.size() < 100) {
        return shot;
    }
    const auto field = [&](int index) { return big_endian(&bytes[4 * index]); };
    const uint32_t header_size = field(0);
    const int width = static_cast<int>(field(4));
    const int height = static_cast<int>(field(5));
    const uint32_t bits_per_pixel = field(11);
    const uint32_t bytes_per_line = field(12);
    const uint32_t colors = field(19);
    // Each colour map entry takes 12 bytes: a 160-byte header with 256 colours would put the
    // pixels at 3232.
    const size_t start = header_size + colors * 12;
    // An unexpected format or a file too short for its rows gives an empty Screenshot, and the
    // loops below rely on this bound.
    if (bits_per_pixel != 32 || start + size_t{bytes_per_line} * height > bytes.size()) {
        return shot;
    }
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the file's own line length, which may include padding beyond width *
        // 4.
        const unsigned char* row = &bytes[start + size_t{bytes_per_line} * y];
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + 4 * x;  // little-endian 0x00RRGGBB
            shot.rgb[static_cast<size_t>(y) * width + x] =
                (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
    }
    return shot;
}

void XDesktop::end_server() {
    end(server_);
}

// Tries done at least once and looks at the clock only after a failure, so a slow call can run
// past the timeout and still succeed.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace wirebox::test
