// A private X server (Xvfb) for the window figures, and a connection to it that sees windows
// being mapped, hears when the screen's contents change, and types keys as a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wirebox::bench {

using Clock = std::chrono::steady_clock;

class XServer {
  public:
    // Starts Xvfb with one screen of `width_px` x `height_px`; it picks its own display number.
    XServer(int width_px, int height_px);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return connection_ != nullptr; }
    // Why it is not running.
    const std::string& problem() const { return problem_; }
    pid_t pid() const { return server_; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    // Forgets the events that came so far.
    void drain();
    // The next window mapped on the screen, and when the server said so.
    struct Mapped {
        unsigned long window = 0;
        Clock::time_point at;
    };
    std::optional<Mapped> next_map(Clock::time_point deadline);
    // The window's size as the server has it.
    std::optional<std::pair<int, int>> window_size(unsigned long window);
    void resize(unsigned long window, int width_px, int height_px);
    void focus(unsigned long window);
    // What the window shows, 0xRRGGBB row after row; empty when it cannot be read.
    std::vector<uint32_t> window_pixels(unsigned long window);

    // Presses and releases the key of an X keysym name ("Right", "space", "s").
    void type(const std::string& keysym);
    // The last change of the screen's contents that came before `quiet` passed without one, or
    // nothing when no change came before `deadline`.
    std::optional<Clock::time_point> last_change(std::chrono::milliseconds quiet,
                                                 Clock::time_point deadline);

  private:
    struct Connection;
    bool wait_for_event(Clock::time_point until);

    pid_t server_ = -1;
    std::string name_;
    std::string problem_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace wirebox::bench
