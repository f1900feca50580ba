/*
 * Measures whole headless processes beside an empty program. start_up_rows takes the median wall
 * time of runs that get no input, and peak_memory_rows feeds each program its session of keys and
 * reads the memory peak while it waits for the last one. Both walk the same list of sessions, so
 * their rows come in the same order, and each measures its floor once and shares it among its
 * rows.
 */
#include "process_figures.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "process_stats.h"

namespace wirebox::bench {
namespace {

const std::string bin_dir = WIREBOX_BIN_DIR;
const std::string empty_program = std::string(WIREBOX_BENCH_DIR) + "/empty_program";

const Environment headless = {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", ""}};

// A session of some length per program, ending with the program's own end key.
const std::vector<std::pair<std::string, std::string>> sessions = {
    {"cuberot", std::string(300, 'H') + std::string(300, 'M') + std::string(300, 's') + " "},
    {"boxgrow", "12345678"},
    {"boxscale", "12345678"},
    {"boxfaces",
     [] {
         // Fifty rounds of six keys and the end key make 301 keys, the count that peak_memory_rows
         // puts in the row's name.
         std::string keys;
         for (int i = 0; i < 50; ++i) {
             keys += "1xx2xx";
         }
         return keys + "3";
     }()},
    {"boxmove", std::string(500, 'M') + std::string(500, 'H') + " "},
};

// The input is empty, so a program meets its end at the first key wait. The median of 31 runs is
// the 16th in order, which a few slow runs hardly move.
double median_start_ns(const std::string& path, const Environment& env) {
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        times.push_back(run_child(path, "", env).wall_ns);
    }
    return median(times);
}

}  // namespace

std::vector<FigureRow> start_up_rows() {
    const double floor_ns = median_start_ns(empty_program, {});
    std::vector<FigureRow> rows;
    for (const auto& [program, keys] : sessions) {
        FigureRow row;
        row.figure = program + " start to key wait";
        row.measured = Measure{median_start_ns(bin_dir + "/" + program, headless), "ns"};
        row.floor = "empty program";
        row.floor_measured = Measure{floor_ns, "ns"};
        // With an empty program at 1 ms, a start may take up to 3.5 ms.
        row.goals = {{Goal::Kind::ratio_at_most, 3.5}};
        rows.push_back(row);
    }
    return rows;
}

// The peak is read while the process waits before its last key: the kernel's count for a
// finished child also holds the memory of the process that started it.
std::optional<long> peak_before_last_key(const std::string& path, const std::string& keys,
                                         const Environment& env) {
    int input = -1;
    const pid_t pid = start_child_with_input(path, env, input);
    if (pid <= 0) {
        return std::nullopt;
    }
    // A child that ended early would otherwise kill the bench with SIGPIPE at the next write. The
    // setting stays for the rest of the bench.
    signal(SIGPIPE, SIG_IGN);
    // `keys` must hold at least one key, as the last one is split off here.
    const std::string before_last = keys.substr(0, keys.size() - 1);
    [[maybe_unused]] const ssize_t put = write(input, before_last.data(), before_last.size());
    // The peak has to be read before the last key goes out, because the program may end right
    // after it. If it does not settle within 20 s there is no figure, but the last key is still
    // sent and the child waited for.
    std::optional<long> peak = settled(pid, 20000) ? peak_resident_kib(pid) : std::nullopt;
    [[maybe_unused]] const ssize_t last = write(input, keys.data() + keys.size() - 1, 1);
    // Closing the pipe is the end of input, which is what ends the empty program.
    close(input);
    // A session that did not end with status 0 did not run as planned, so its peak is thrown away.
    if (wait_for_child(pid).status != 0) {
        peak.reset();
    }
    return peak;
}

std::vector<FigureRow> peak_memory_rows() {
    // The floor reads its input to the end; its last key is the end of input.
    const std::optional<long> floor = peak_before_last_key(empty_program, "x", {});
    std::vector<FigureRow> rows;
    for (const auto& [program, keys] : sessions) {
        FigureRow row;
        row.figure = program + " peak, " + std::to_string(keys.size()) + " keys";
        if (const auto peak = peak_before_last_key(bin_dir + "/" + program, keys, headless)) {
            row.measured = Measure{static_cast<double>(*peak), "KiB"};
        } else {
            row.note = "the session did not end as it should";
        }
        row.floor = "empty program";
        row.goals = {{Goal::Kind::at_most, 6 * 1024}};
        // A missing floor leaves the program's own figure in the row.
        if (floor) {
            row.floor_measured = Measure{static_cast<double>(*floor), "KiB"};
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace wirebox::bench
