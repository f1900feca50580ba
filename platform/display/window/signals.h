// SIGINT and SIGTERM while a window is open: the program ends at its next key wait, at once,
// even with keys queued, and then by the same signal.
#pragma once

#include <functional>
#include <thread>

namespace wirebox {

class EndingSignals {
  public:
    // Catches the signals that were not ignored at start; a thread of its own calls `wake_wait`
    // for each one caught, to wake the wait for SDL events. False when there is no `wake_wait`
    // or no pipe could be made.
    bool start(std::function<void()> wake_wait);
    // Gives the signals back their handling from before start.
    void stop();
    // 0, or the first signal caught.
    int caught() const;

    ~EndingSignals() { stop(); }

  private:
    std::thread waker_;
    int wake_read_ = -1;
    bool started_ = false;
};

}  // namespace wirebox
