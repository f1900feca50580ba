/*
 * Starts a program on a new pseudo-terminal and plays the person in front of it. The constructor
 * opens the terminal and the pipes, forks, and starts a reader thread that copies terminal output
 * and standard error into two strings. Thread and test share these strings under one mutex, and a
 * condition variable wakes a test that waits for text. A byte in the stop pipe ends the thread
 * before the master it polls is closed. The exit status is kept, since a process can be reaped
 * only once.
 */
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "support/process.h"

extern char** environ;

namespace wirebox::test {
namespace {

std::vector<std::string> environment(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            env[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    // A plain xterm-like UTF-8 terminal, whatever runs the tests.
    env["TERM"] = "xterm-256color";
    env["LANG"] = "C.UTF-8";
    // LC_ALL and LC_CTYPE have to go because they would override LANG. The caller's changes come
    // after this, so a test can put any of these back.
    for (const char* name :
         {"COLORTERM", "TERM_PROGRAM", "KITTY_WINDOW_ID", "TMUX", "LC_ALL", "LC_CTYPE"}) {
        env.erase(name);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty()) {
            env.erase(name);
        } else {
            env[name] = value;
        }
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : env) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// The pointers lead into `strings`, which must outlive the result and stay unchanged. execve needs
// the null at the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

int status_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

PtyProgram::PtyProgram(const std::string& program, const PtyOptions& options) {
    std::vector<std::string> argv_strings = {bin_path(program)};
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_strings = environment(options.env);
    std::vector<char*> argv = pointers(argv_strings);
    std::vector<char*> envp = pointers(env_strings);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    int slave = -1;
    int errors[2];
    int told[2];  // the job-control parent tells the program's id
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0 || pipe2(errors, O_CLOEXEC) != 0 ||
        pipe2(told, O_CLOEXEC) != 0 || pipe2(stop_read_, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // A copy of the master left in the program would keep the terminal open after hang_up.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    tcgetattr(master_, &initial_);

    // Between fork and exec only async-signal-safe calls: the test may have threads.
    child_ = fork();
    if (child_ == 0) {
        // Only a session leader can take a controlling terminal, so setsid comes first.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        close(slave);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Ignored signals stay ignored across exec, and the signal mask is kept too, so the test
        // runner's own settings would leak into the program. Defaults come first, then the ignores
        // asked for.
        for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
            signal(signal_number, SIG_DFL);
        }
        for (const int signal_number : options.ignored_signals) {
            signal(signal_number, SIG_IGN);
        }
        if (!options.job_control) {
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        signal(SIGTTOU, SIG_IGN);  // to hand the terminal to the job
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            // Undone before exec, or the program would start with SIGTTOU ignored.
            signal(SIGTTOU, SIG_DFL);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // Parent and job both set the group, so it exists whichever of them runs first.
        setpgid(job, job);
        tcsetpgrp(STDIN_FILENO, job);
        [[maybe_unused]] const ssize_t put = write(told[1], &job, sizeof job);
        int wait_status = 0;
        // Without WUNTRACED a stopped job does not end this wait. Death by a signal is passed on
        // as an exit code: SIGKILL, signal 9, becomes 137, which status_of then returns unchanged.
        while (waitpid(job, &wait_status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status));
    }
    // With these ends left open here, the reader would never see the terminal or the error pipe
    // end, and the read from `told` below could block forever if the parent died before writing.
    close(slave);
    close(errors[1]);
    close(told[1]);
    errors_read_ = errors[0];
    program_ = child_;
    if (options.job_control) {
        pid_t job = -1;
        if (read(told[0], &job, sizeof job) == sizeof job) {
            program_ = job;
        }
    }
    close(told[0]);
    reader_ = std::thread([this] { read_output(); });
}

PtyProgram::~PtyProgram() {
    // Once the child is reaped its id may belong to another process, so nothing is killed then.
    if (!ended_ && child_ > 0) {
        if (program_ != child_) {
            kill(program_, SIGKILL);
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (reader_.joinable()) {
        // After hang_up the reader no longer watches the stop pipe. End of file on the error pipe
        // ends it instead, which is why the killing comes first.
        [[maybe_unused]] const ssize_t put = write(stop_read_[1], "x", 1);
        reader_.join();
    }
    for (const int fd : {master_, stop_read_[0], stop_read_[1], errors_read_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void PtyProgram::read_output() {
    bool terminal_open = true;
    bool errors_open = true;
    while (terminal_open || errors_open) {
        // poll skips a negative descriptor, so a closed source drops out while the other is still
        // read.
        pollfd fds[3] = {{terminal_open ? master_ : -1, POLLIN, 0},
                         {errors_open ? errors_read_ : -1, POLLIN, 0},
                         {stop_read_[0], POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[2].revents != 0) {
            return;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a hangup alone must lead to the read that marks
            // the source closed.
            if (fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                (i == 0 ? terminal_open : errors_open) = false;  // EIO once the program is gone
                continue;
            }
            std::lock_guard lock(mutex_);
            (i == 0 ? output_ : errors_).append(buffer, static_cast<size_t>(got));
            changed_.notify_all();
        }
    }
}

void PtyProgram::resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

// A write may take only part of the bytes, so the loop sends the rest. On failure, as after
// hang_up, the remainder is dropped without notice.
void PtyProgram::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(master_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
}

std::string PtyProgram::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::string PtyProgram::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

// With the length of an earlier output() as `from`, only newer text matches. The stored string is
// searched, not single reads, so text split between two reads is found.
bool PtyProgram::wait_for_output(std::string_view text, size_t from,
                                 std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return output_.size() >= from && output_.find(text, from) != std::string::npos;
    });
}

termios PtyProgram::settings() const {
    termios now{};
    tcgetattr(master_, &now);  // a pseudo-terminal's master reports its terminal's settings
    return now;
}

void PtyProgram::hang_up() {
    if (reader_.joinable()) {
        [[maybe_unused]] const ssize_t put = write(stop_read_[1], "x", 1);
        reader_.join();
    }
    close(master_);
    master_ = -1;
    // Standard error is still read, for the program's last words.
    reader_ = std::thread([this] {
        // read_output would not do here: the stop byte is still in the pipe and would end it at
        // once.
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(errors_read_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return;
            }
            std::lock_guard lock(mutex_);
            errors_.append(buffer, static_cast<size_t>(got));
        }
    });
}

bool PtyProgram::wait_exit(std::chrono::milliseconds timeout, int& status) {
    if (ended_) {
        status = status_;
        return true;
    }
    const bool ended = within(timeout, [&] {
        int wait_status = 0;
        if (waitpid(child_, &wait_status, WNOHANG) == child_) {
            status_ = status_of(wait_status);
            return true;
        }
        return false;
    });
    // On a timeout `status` keeps the caller's value.
    if (ended) {
        ended_ = true;
        status = status_;
    }
    return ended;
}

char PtyProgram::state() const {
    std::ifstream in("/proc/" + std::to_string(program_) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name in parentheses may itself hold spaces or parentheses, so the last one counts: in
    // `42 (a) b) T 1` the letter two places after it is T.
    const size_t close_paren = line.rfind(')');
    return close_paren == std::string::npos || close_paren + 2 >= line.size()
               ? '?'
               : line[close_paren + 2];
}

bool within(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the deadline, so a timeout of zero still tries once.
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool cooked(const termios& settings) {
    return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0 &&
           (settings.c_lflag & ISIG) != 0;
}

}  // namespace wirebox::test
