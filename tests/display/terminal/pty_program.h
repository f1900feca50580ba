// A built program on a pseudo-terminal of the test's own: the test is the terminal. It types
// bytes, reads what is shown, reads the terminal's settings and can hang up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wirebox::test {

struct PtyOptions {
    int columns = 100;
    int rows = 30;
    // Changes to the environment; an empty value unsets the variable.
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    // Ignored when the program starts, as nohup or a shell's background job leave them.
    std::vector<int> ignored_signals;
    // false: the program leads its own session, as under `xterm -e`, where no one can continue
    // a stopped process. true: a parent leads the session and puts the program in a foreground
    // process group of its own, as a shell with job control does.
    bool job_control = false;
};

class PtyProgram {
  public:
    PtyProgram(const std::string& program, const PtyOptions& options = {});
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    pid_t pid() const { return program_; }
    void type(std::string_view bytes);
    // The terminal's window changed size: the program gets SIGWINCH.
    void resize(int columns, int rows);
    // Everything the program has written to the terminal so far.
    std::string output() const;
    // Waits until `text` has been written at or after `from` bytes of output.
    bool wait_for_output(std::string_view text, size_t from = 0,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // The terminal's settings as they stand, and as they were before the program started.
    termios settings() const;
    const termios& initial_settings() const { return initial_; }
    // Closes the terminal's side of the test, as a terminal window that is closed does.
    void hang_up();
    // True when the program ended within `timeout`; `status` is its exit status or 128 + signal.
    bool wait_exit(std::chrono::milliseconds timeout, int& status);
    // What it wrote to standard error, which is a pipe so that it outlives a hangup.
    std::string errors() const;
    // The process state letter from /proc: R, S, T (stopped), …
    char state() const;

  private:
    void read_output();

    int master_ = -1;
    int stop_read_[2] = {-1, -1};
    int errors_read_ = -1;
    pid_t child_ = -1;    // the process forked: the program or its job-control parent
    pid_t program_ = -1;  // the program itself
    bool ended_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string output_;
    std::string errors_;
    int status_ = -1;
    termios initial_{};
    std::thread reader_;
};

// Polls `done` until it is true or `timeout` has passed.
bool within(std::chrono::milliseconds timeout, const std::function<bool()>& done);

// True when the settings are those of a terminal that edits lines and echoes.
bool cooked(const termios& settings);

}  // namespace wirebox::test
