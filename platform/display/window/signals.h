// SIGINT and SIGTERM while a window is open: the program ends at its next key wait, at once,
// even with keys queued, and then by the same signal.
#pragma once

#include <cstdint>
#include <thread>

namespace wirebox {

class EndingSignals {
  public:
    // Catches the signals that were not ignored at start, and makes a caught signal wake a wait
    // for SDL events with an event of `event_type`. False when no pipe could be made.
    bool start(uint32_t event_type);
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
