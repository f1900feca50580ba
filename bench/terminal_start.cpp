#include "terminal_start.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pty_child.h"

namespace wirebox::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int runs = 7;
// The picture is whole once nothing more comes for this long.
constexpr auto quiet = 100ms;

// The time from exec to the last byte `command` writes before it falls quiet, on a terminal of
// 120 x 40 cells that answers the display's questions at once, as a terminal emulator does (no
// sixel). With `end_input` its input ends first (the empty program ends then).
std::optional<double> exec_to_quiet_ns(const std::string& command, bool end_input) {
    const auto began = Clock::now();
    const InPty child = start_in_pty({command}, Cells{120, 40});
    if (child.pid < 0) {
        return std::nullopt;
    }
    const int master = child.master;
    const pid_t pid = child.pid;
    if (end_input) {
        // An empty read, the end of its input.
        [[maybe_unused]] const ssize_t put = write(master, "\x04", 1);
    }
    std::optional<Clock::time_point> last;
    std::string seen;
    char buffer[65536];
    const auto deadline = began + 10s;
    for (;;) {
        const auto now = Clock::now();
        const auto left = last ? *last + quiet - now : deadline - now;
        if (left <= 0ms) {
            break;
        }
        pollfd watch{master, POLLIN, 0};
        const int ready =
            poll(&watch, 1,
                 static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        if (ready <= 0) {
            break;
        }
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            // The program ended and the terminal closed: for one that wrote nothing, its end.
            last = last.value_or(Clock::now());
            break;
        }
        last = Clock::now();
        seen.append(buffer, static_cast<size_t>(got));
        if (seen.find("\x1b[5n") != std::string::npos) {
            seen.clear();
            const std::string answer = "\x1b[?62;22c\x1b[0n";
            [[maybe_unused]] const ssize_t put = write(master, answer.data(), answer.size());
        } else if (seen.size() > 64) {
            seen.erase(0, seen.size() - 16);
        }
    }
    kill(pid, SIGTERM);
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!last) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::nano>(*last - began).count();
}

std::optional<double> median_ns(const std::string& command, bool end_input) {
    exec_to_quiet_ns(command, end_input);  // warms the file cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (const auto ns = exec_to_quiet_ns(command, end_input)) {
            times.push_back(*ns);
        }
    }
    if (times.empty()) {
        return std::nullopt;
    }
    return median(times);
}

}  // namespace

FigureRow terminal_start_row() {
    FigureRow row{"boxmove exec → first picture",
                  std::nullopt,
                  "empty program",
                  std::nullopt,
                  {{Goal::Kind::at_most, 15e6}},
                  ""};
    if (const auto ns = median_ns(std::string(WIREBOX_BIN_DIR) + "/boxmove", false)) {
        row.measured = Measure{*ns, "ns"};
    } else {
        row.note = "boxmove wrote nothing";
    }
    // The empty program writes nothing: its figure is exec to its end, seen as the end of output.
    if (const auto ns = median_ns(std::string(WIREBOX_BENCH_DIR) + "/empty_program", true)) {
        row.floor_measured = Measure{*ns, "ns"};
    }
    return row;
}

}  // namespace wirebox::bench
