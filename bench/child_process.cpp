/*
 * Starts programs through one shared spawn, which throws their output away, and reads the kernel's
 * counts for them while they run. A child that has ended keeps its pid until wait_for or end_child
 * collects it, so each child is collected by one of the two, and its pid is not used after that.
 * Failures come back as values: a pid of -1, a Finished whose status is still -1, or an empty
 * optional.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace wirebox::bench {

// Drops every inherited entry that is named in the changes, then appends the changes that have a
// value. With A=0, B=2 and C=3 inherited, the changes A to 1 and B to empty give C=3, A=1.
std::vector<std::string> environment_with(const Environment& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.find(name) == changes.end()) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            entries.push_back(name + "=" + value);
        }
    }
    return entries;
}

namespace {

pid_t spawn(std::vector<std::string> command, int stdin_fd, const Environment& changes) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 stays open in the new program, while the pipe ends and the /dev/null
    // descriptor, opened close-on-exec, do not. A child that inherited the writing end of its own
    // pipe would never see the end of its input.
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> entries = environment_with(changes);
    // These pointers lead into the strings of entries, which must stay unchanged until posix_spawn
    // has returned.
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

Finished run_to_end(const std::string& path, const std::string& input, const Environment& changes) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        return {};
    }
    // Taken before the spawn, so the wall time includes creating the process.
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = spawn({path}, in[0], changes);
    close(in[0]);
    // Short scripts fit into the pipe; a program that ends early makes the rest fail, harmlessly.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (pid > 0 && written < input.size()) {
        const ssize_t put = write(in[1], input.data() + written, input.size() - written);
        if (put <= 0) {
            break;
        }
        written += static_cast<size_t>(put);
    }
    // This is the end of input for the child. It must come before the wait, or a child that reads
    // to the end and this process would wait for each other.
    close(in[1]);
    if (pid <= 0) {
        return {};
    }
    Finished finished = wait_for(pid);
    finished.wall_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began).count();
    return finished;
}

pid_t start(const std::vector<std::string>& command, const Environment& changes) {
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = spawn(command, null_fd, changes);
    close(null_fd);
    return pid;
}

pid_t start_with_input(const std::string& path, const Environment& changes, int& input) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = spawn({path}, in[0], changes);
    close(in[0]);
    // The caller owns this end and closes it, even when the spawn failed and the pid is -1.
    input = in[1];
    return pid;
}

namespace {

std::optional<long> status_field(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name, 0) == 0) {
            // The name includes its colon; stol skips the blanks after it and stops at the unit,
            // so a value of "5124 kB" gives 5124.
            return std::stol(line.substr(name.size()));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<long> peak_resident_kib(pid_t pid) {
    return status_field(pid, "VmHWM:");
}

std::optional<long> thread_count(pid_t pid) {
    return status_field(pid, "Threads:");
}

std::optional<double> process_cpu_ns(pid_t pid) {
    clockid_t clock = 0;
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(used.tv_sec) * 1e9 + static_cast<double>(used.tv_nsec);
}

double ticks_per_second() {
    return static_cast<double>(sysconf(_SC_CLK_TCK));
}

void end_child(pid_t pid, int grace_ms) {
    if (pid <= 0) {
        return;
    }
    // Three rounds of up to grace_ms each: waiting only, then after SIGTERM, then after SIGKILL.
    // With 2000 that is about six seconds before the blocking wait at the end.
    for (int signal_number : {0, SIGTERM, SIGKILL}) {
        if (signal_number != 0) {
            kill(pid, signal_number);
        }
        for (int waited = 0; waited < grace_ms; waited += 10) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    waitpid(pid, nullptr, 0);
}

Finished wait_for(pid_t pid) {
    Finished finished;
    int status = 0;
    while (wait4(pid, &status, 0, &finished.usage) < 0) {
        if (errno != EINTR) {
            return finished;
        }
    }
    // An exit with 3 gives 3; an end by signal 9 gives 137.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return finished;
}

std::optional<long long> cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The program name stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are counted from the last one.
    const size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) {
        return std::nullopt;
    }
    // Fields from the state on: state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(after_name + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    // Field n is at index n - 3, so utime is at 11 and stime at 12, which takes 13 values. State Z
    // is a child that ended but is not collected yet.
    if (values.size() < 13 || values[0] == "Z") {
        return std::nullopt;
    }
    return std::stoll(values[11]) + std::stoll(values[12]);
}

bool settled(pid_t pid, int limit_ms) {
    std::optional<double> last = process_cpu_ns(pid);
    // The limit is checked between sleeps: 1000 allows four of them, 1200 ms.
    for (int waited = 0; waited < limit_ms && last; waited += 300) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::optional<double> now = process_cpu_ns(pid);
        // An ended child uses no CPU either; cpu_ticks tells it from one that sleeps.
        if (!now || !cpu_ticks(pid)) {
            return false;
        }
        if (*now == *last) {
            return true;
        }
        last = now;
    }
    return false;
}

}  // namespace wirebox::bench
