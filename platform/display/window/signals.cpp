/*
 * Turns a caught SIGINT or SIGTERM into a call of `wake_wait` on an ordinary thread. The handler
 * notes the signal and writes a byte to a pipe; the thread reads it and makes the call. The
 * handler's state is global to the process, so one object at a time can be started.
 */
#include "display/window/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace wirebox {
namespace {

constexpr int signals[] = {SIGINT, SIGTERM};
struct sigaction saved[2];
bool caught_here[2] = {false, false};

volatile sig_atomic_t caught_signal = 0;
int wake_write = -1;

// Only what is safe in a handler: the waker thread, outside it, wakes the wait.
void on_signal(int number) {
    if (caught_signal == 0) {
        caught_signal = number;
    }
    // write() may change errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wake_write, &byte, 1);
    errno = saved_errno;
}

}  // namespace

bool EndingSignals::start(std::function<void()> wake_wait) {
    if (started_) {
        return true;
    }
    if (!wake_wait) {
        return false;
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        return false;
    }
    wake_read_ = wake[0];
    wake_write = wake[1];
    caught_signal = 0;
    waker_ = std::thread([fd = wake_read_, wake_wait = std::move(wake_wait)] {
        for (;;) {
            char byte = 0;
            const ssize_t got = read(fd, &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // The handler sends 1 and stop() sends 0, which ends the thread.
            if (got != 1 || byte == 0) {
                return;
            }
            wake_wait();
        }
    });
    // The handlers come last: a signal may arrive at once, and the pipe must be open by then.
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        sigaction(signals[i], nullptr, &saved[i]);
        // A signal ignored by whoever started us stays ignored.
        caught_here[i] = saved[i].sa_handler != SIG_IGN;
        if (caught_here[i]) {
            now.sa_handler = on_signal;
            sigemptyset(&now.sa_mask);
            now.sa_flags = SA_RESTART;
            sigaction(signals[i], &now, nullptr);
        }
    }
    started_ = true;
    return true;
}

void EndingSignals::stop() {
    if (!started_) {
        return;
    }
    // The old handling returns before the pipe is closed, so that later signals do not write to
    // it. The noted signal is kept, and caught() still reports it until the next start.
    for (int i = 0; i < 2; ++i) {
        if (caught_here[i]) {
            sigaction(signals[i], &saved[i], nullptr);
            caught_here[i] = false;
        }
    }
    const char stop_byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake_write, &stop_byte, 1);
    waker_.join();
    close(wake_read_);
    close(wake_write);
    wake_read_ = wake_write = -1;
    started_ = false;
}

int EndingSignals::caught() const {
    return caught_signal;
}

}  // namespace wirebox
