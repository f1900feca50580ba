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

#include "child_process.h"

namespace wirebox::bench {
namespace {

const std::string bin_dir = WIREBOX_BIN_DIR;
const std::string empty_program = std::string(WIREBOX_BENCH_DIR) + "/empty_program";
constexpr int idle_wait_s = 5;

const Environment headless = {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", ""}};

// A session of some length per program, ending with the program's own end key.
const std::vector<std::pair<std::string, std::string>> sessions = {
    {"cuberot", std::string(300, 'H') + std::string(300, 'M') + std::string(300, 's') + " "},
    {"boxgrow", "12345678"},
    {"boxscale", "12345678"},
    {"boxfaces",
     [] {
         std::string keys;
         for (int i = 0; i < 50; ++i) {
             keys += "1xx2xx";
         }
         return keys + "3";
     }()},
    {"boxmove", std::string(500, 'M') + std::string(500, 'H') + " "},
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double median_start_ns(const std::string& path, const Environment& env) {
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        times.push_back(run_to_end(path, "", env).wall_ns);
    }
    return median(times);
}

std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, got);
        }
        pclose(pipe);
    }
    return out;
}

// The program's CPU use over `idle_wait_s` seconds once it waits for a key.
FigureRow idle_row(const std::string& figure, pid_t pid) {
    FigureRow row;
    row.figure = figure;
    row.goal_zero = true;
    if (pid <= 0 || !settled(pid, 10000)) {
        row.note = "the program did not reach its key wait";
        return row;
    }
    const auto before = cpu_use(pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle_wait_s));
    const auto after = cpu_use(pid);
    if (!before || !after) {
        row.note = "the program ended while it waited";
        return row;
    }
    row.measured = Measure{static_cast<double>(after->ticks - before->ticks), "ticks"};
    row.note = std::to_string((after->on_cpu_ns - before->on_cpu_ns) / 1000) + " µs on the CPU";
    return row;
}

}  // namespace

std::vector<FigureRow> start_up_rows() {
    const double floor_ns = median_start_ns(empty_program, {});
    std::vector<FigureRow> rows;
    for (const auto& [program, keys] : sessions) {
        FigureRow row;
        row.figure = "`" + program + "`: start to the first key wait, headless (and out again)";
        row.measured = Measure{median_start_ns(bin_dir + "/" + program, headless), "ns"};
        row.floor = "a program that only reads its input";
        row.floor_measured = Measure{floor_ns, "ns"};
        rows.push_back(row);
    }
    return rows;
}

// The peak is read while the process waits before its last key: the kernel's count for a
// finished child also holds the memory of the process that started it.
std::optional<long> peak_before_last_key(const std::string& path, const std::string& keys,
                                         const Environment& env) {
    int input = -1;
    const pid_t pid = start_with_input(path, env, input);
    if (pid <= 0) {
        return std::nullopt;
    }
    signal(SIGPIPE, SIG_IGN);
    const std::string before_last = keys.substr(0, keys.size() - 1);
    [[maybe_unused]] const ssize_t put = write(input, before_last.data(), before_last.size());
    std::optional<long> peak = settled(pid, 20000) ? peak_resident_kib(pid) : std::nullopt;
    [[maybe_unused]] const ssize_t last = write(input, keys.data() + keys.size() - 1, 1);
    close(input);
    if (wait_for(pid).status != 0) {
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
        row.figure = "`" + program + "`: peak memory, headless session of " +
                     std::to_string(keys.size()) + " keys";
        if (const auto peak = peak_before_last_key(bin_dir + "/" + program, keys, headless)) {
            row.measured = Measure{static_cast<double>(*peak), "KiB"};
        } else {
            row.note = "the session did not end as it should";
        }
        row.floor = "a program that only reads its input";
        if (floor) {
            row.floor_measured = Measure{static_cast<double>(*floor), "KiB"};
        }
        rows.push_back(row);
    }
    return rows;
}

FigureRow idle_in_terminal_row() {
    const std::string figure = "`boxmove`: CPU ticks while it waits 5 s for a key, terminal (tmux)";
    const std::string socket = "/tmp/wirebox-bench-tmux-" + std::to_string(getpid());
    const std::string tmux = "env -u TMUX tmux -S " + socket + " -f /dev/null ";
    run_capture(tmux + "new-session -d -x 100 -y 30 'exec env WIREBOX_DISPLAY=terminal " + bin_dir +
                "/boxmove' 2>&1");
    const std::string pane = run_capture(tmux + "display -p '#{pane_pid}' 2>/dev/null");
    const pid_t pid = pane.empty() ? -1 : static_cast<pid_t>(std::stol(pane));
    FigureRow row = idle_row(figure, pid);
    if (pid <= 0) {
        row.note = "tmux could not be started";
    }
    run_capture(tmux + "send-keys Space 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run_capture(tmux + "kill-server 2>&1");
    unlink(socket.c_str());
    return row;
}

FigureRow idle_in_window_row() {
    const std::string figure = "`boxmove`: CPU ticks while it waits 5 s for a key, window (Xvfb)";
    // A display number nobody uses.
    int number = 90;
    struct stat info {};
    const auto taken = [&](int n) {
        return stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &info) == 0 ||
               stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &info) == 0;
    };
    while (number < 200 && taken(number)) {
        ++number;
    }
    const std::string display = ":" + std::to_string(number);
    const pid_t server =
        start({"/usr/bin/Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
    for (int waited = 0; server > 0 && waited < 5000 && !taken(number); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (server <= 0 || stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) != 0) {
        if (server > 0) {
            kill(server, SIGTERM);
            wait_for(server);
        }
        FigureRow row;
        row.figure = figure;
        row.goal_zero = true;
        row.note = "Xvfb could not be started";
        return row;
    }
    const pid_t program = start({bin_dir + "/boxmove"}, {{"WIREBOX_DISPLAY", "window"},
                                                         {"DISPLAY", display},
                                                         {"WAYLAND_DISPLAY", ""},
                                                         {"WIREBOX_SNAPSHOTS", ""}});
    FigureRow row = idle_row(figure, program);
    if (program > 0) {
        kill(program, SIGTERM);
        wait_for(program);
    }
    kill(server, SIGTERM);
    wait_for(server);
    return row;
}

}  // namespace wirebox::bench
