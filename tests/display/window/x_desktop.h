// A private X desktop for one test: Xvfb on a display number of its own, openbox on it, and the
// processes a test starts there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wirebox::test {

// A process of the test's own, ended by its id when the object goes.
class Child {
  public:
    // Starts `argv` with the environment changed by `env` (an empty value unsets) in `dir`,
    // standard input from /dev/null and standard error into `stderr_path`.
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& dir, const std::string& stderr_path);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // True when it ended within `timeout`; `status` is its exit status, or 128 + signal.
    bool wait(std::chrono::milliseconds timeout, int& status);
    bool running();

  private:
    pid_t pid_ = -1;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row after row
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

class XDesktop {
  public:
    static constexpr int width_px = 1280;
    static constexpr int height_px = 1024;

    static bool xvfb_installed();

    // Starts Xvfb and openbox. `ok()` says whether both came up; `problem()` says why not.
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& display() const { return display_; }
    // A fresh directory for the test's files, removed with the desktop.
    const std::string& dir() const { return dir_; }

    // The environment a program on this desktop gets, with `extra` on top.
    std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const;
    // Runs a tool (xdotool, wmctrl) on this display; returns its exit status, output in `out`.
    int run(const std::vector<std::string>& argv, std::string* out = nullptr) const;
    // The id of the window with this exact title, waiting for it to appear.
    std::string find_window(const std::string& title) const;
    // Gives the window the keyboard focus as a user's click would, and types `keys`.
    bool type(const std::string& window, const std::vector<std::string>& keys) const;
    // Width and height of a window as the window system has it.
    bool window_size(const std::string& window, int& width, int& height) const;
    // Where a window's top left corner is on the screen.
    bool window_position(const std::string& window, int& x, int& y) const;
    Screenshot screenshot() const;
    // Ends the X server under whatever runs on it.
    void end_server();

  private:
    static bool frames_new_windows(const std::string& display);

    std::string dir_;
    std::string display_;
    std::string problem_;
    pid_t server_ = -1;
    pid_t window_manager_ = -1;
};

// Polls `done` until it is true or `timeout` has passed.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace wirebox::test
