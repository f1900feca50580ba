/*
 * Reads a process's counters from /proc and from its CPU clock, and ends children. The readers
 * give nothing when the process cannot be read, and `settled` and `measure_idle` build on them:
 * the nanosecond clock shows small changes, while the ticks also tell whether the process has
 * ended. end_child reaps its child, so figures must be read before it is called, as the pid may
 * afterwards belong to another process.
 */
#include "process_stats.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace wirebox::bench {

namespace {

// `name` includes the colon, so "Threads:" matches that line alone. The number is read up to the
// first character that is not a digit: "VmHWM:  1234 kB" gives 1234.
std::optional<long> status_field(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name, 0) == 0) {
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
    // Both calls return 0 when they succeed, though one reports failure by an error number and the
    // other by -1.
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(used.tv_sec) * 1e9 + static_cast<double>(used.tv_nsec);
}

double ticks_per_second() {
    return static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Goes through three rounds of up to `grace_ms` each: waiting, SIGTERM, SIGKILL. With 100 ms a
// round asks ten times, and the child is reaped as soon as it has ended.
void end_child(pid_t pid, int grace_ms) {
    // Zero and negative numbers stand for process groups in kill and waitpid, so a failed start
    // must not get through.
    if (pid <= 0) {
        return;
    }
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
    // SIGKILL has been sent by now, so this waits without a limit to reap the child.
    waitpid(pid, nullptr, 0);
}

std::optional<long long> cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The program's name stands in parentheses and may itself hold blanks or a ')', so the fields
    // are counted from the last one.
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
    // The index is the field number less 3, so utime is at 11 and stime at 12, and 13 values are
    // needed. State Z is a child that has ended but was not reaped yet.
    if (values.size() < 13 || values[0] == "Z") {
        return std::nullopt;
    }
    return std::stoll(values[11]) + std::stoll(values[12]);
}

// Compares the CPU time across pauses of 300 ms, so true comes after 300 ms at the earliest.
bool settled(pid_t pid, int limit_ms) {
    std::optional<double> last = process_cpu_ns(pid);
    for (int waited = 0; waited < limit_ms && last; waited += 300) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::optional<double> now = process_cpu_ns(pid);
        // An ended child that was not reaped uses no CPU either and would look settled, so
        // cpu_ticks is asked as well.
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

void measure_idle(pid_t pid, FigureRow& row) {
    const auto before = cpu_ticks(pid);
    const auto before_ns = process_cpu_ns(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const auto after = cpu_ticks(pid);
    const auto after_ns = process_cpu_ns(pid);
    if (!before || !after) {
        row.note = "the program ended while it waited";
        return;
    }
    row.measured = Measure{static_cast<double>(*after - *before), "ticks"};
    if (before_ns && after_ns) {
        // Ticks are coarse: at 100 a second, 3 ms of work can show as 0. The note gives the finer
        // figure, 1234567 ns as 1235 µs.
        row.note = std::to_string(std::lround((*after_ns - *before_ns) / 1e3)) + " µs of CPU";
    }
}

}  // namespace wirebox::bench
