/*
 * Measures what drawing in a terminal costs in CPU, by running programs on pseudo-terminals and in
 * tmux. For each terminal size, boxmove stays alive while arrows are typed, and its CPU counter is
 * read before and after; chafa is instead run to its end several times on a picture saved by a
 * headless boxmove. Both kinds of child block if their output is not read, so the helpers keep
 * draining the master side. A separate row takes the idle figure of boxmove inside a private tmux
 * server.
 */
#include "terminal_figures.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "process_stats.h"
#include "pty_child.h"

namespace wirebox::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string bin_dir = WIREBOX_BIN_DIR;
const std::string chafa = "/usr/bin/chafa";
constexpr int pictures_per_size = 30;
constexpr int chafa_runs = 7;

constexpr Cells sizes[] = {{40, 12}, {120, 40}, {300, 90}};

// A 1 x 1 black PNG: chafa's cost of starting, reading a file and ending.
constexpr unsigned char one_pixel_png[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0xf6, 0x17, 0x38,
    0x55, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Reads and throws away what the program writes, until it has written something and then nothing
// for `quiet`, or until `deadline`. False when nothing came, or the terminal closed.
bool read_until_quiet(int master, std::chrono::milliseconds quiet, Clock::time_point deadline) {
    // Selects the wait: until the first byte the whole time to the deadline is allowed, afterwards
    // only `quiet` per gap. A last wait can therefore run past the deadline by up to `quiet`.
    bool got_some = false;
    char buffer[65536];
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) {
            return got_some;
        }
        const auto left =
            got_some ? quiet
                     : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd watch{master, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(left.count()));
        if (ready == 0) {
            return got_some;
        }
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        got_some = true;
    }
}

// Reads everything until the program closes the terminal, and gives its CPU time.
std::optional<double> cpu_ns_to_end(const InPty& child) {
    char buffer[65536];
    // Draining comes before the wait: a child with more output than the terminal buffers would
    // block in its write and never exit. The loop ends on end of file or on the error Linux gives
    // once the other side is closed.
    while (read(child.master, buffer, sizeof buffer) > 0) {
    }
    close(child.master);
    // The CPU time comes from the usage collected with the exit status, so it covers the child's
    // whole life, start-up included. A non-zero status gives no figure.
    const ProcessResult finished = wait_for_child(child.pid);
    if (finished.status != 0) {
        return std::nullopt;
    }
    const auto ns = [](const timeval& t) { return t.tv_sec * 1e9 + t.tv_usec * 1e3; };
    return ns(finished.usage.ru_utime) + ns(finished.usage.ru_stime);
}

// Median of seven complete runs; a single failed run discards the whole figure rather than taking
// a median of fewer.
std::optional<double> chafa_cpu_ns(const std::string& picture, Cells cells) {
    std::vector<double> runs;
    for (int i = 0; i < chafa_runs; ++i) {
        const InPty child = start_in_pty({chafa, picture}, cells);
        if (child.pid <= 0) {
            return std::nullopt;
        }
        const std::optional<double> ns = cpu_ns_to_end(child);
        if (!ns) {
            return std::nullopt;
        }
        runs.push_back(*ns);
    }
    return median(runs);
}

// A run either has its figure or a `problem` text that ends up in the row's note.
struct PictureRun {
    std::optional<double> cpu_ns;
    std::string problem;
};

// CPU per picture over arrows that move the box right and left, each read to the end.
PictureRun boxmove_pictures(Cells cells) {
    PictureRun run;
    InPty child = start_in_pty({bin_dir + "/boxmove"}, cells);
    if (child.pid <= 0) {
        run.problem = "no pseudo-terminal";
        return run;
    }
    // Waits for the first picture to be complete, so that start-up and first drawing fall before
    // the first CPU reading.
    if (!read_until_quiet(child.master, 500ms, Clock::now() + 15s)) {
        run.problem = "the program drew nothing";
    } else {
        const std::optional<double> before = process_cpu_ns(child.pid);
        int drawn = 0;
        for (int i = 0; i < pictures_per_size; ++i) {
            // Alternating right and left moves the box back and forth instead of driving it to an
            // edge, where an arrow might change nothing.
            const char* arrow = i % 2 == 0 ? "\x1b[C" : "\x1b[D";
            if (write(child.master, arrow, 3) != 3) {
                break;
            }
            // Waiting for silence before the next arrow gives each key its own picture; arrows
            // typed faster could be drawn together and make the cost per picture look too low.
            drawn += read_until_quiet(child.master, 100ms, Clock::now() + 5s) ? 1 : 0;
        }
        // Anything still on its way, so that all of the pictures' CPU is counted.
        read_until_quiet(child.master, 300ms, Clock::now() + 300ms);
        const std::optional<double> after = process_cpu_ns(child.pid);
        // The divisor is fixed at 30, so the figure counts only if all 30 arrows drew something:
        // 600 ms of CPU in between would be 20 ms per picture.
        if (before && after && drawn == pictures_per_size) {
            run.cpu_ns = (*after - *before) / pictures_per_size;
        } else {
            run.problem = std::to_string(pictures_per_size - drawn) + " arrows drew nothing";
        }
    }
    // Space asks the program to end. Its last output is read before the terminal is closed, and
    // end_child then deals with the process on every path.
    [[maybe_unused]] const ssize_t put = write(child.master, " ", 1);
    read_until_quiet(child.master, 200ms, Clock::now() + 2s);
    close(child.master);
    end_child(child.pid, 2000);
    return run;
}

// boxmove's first picture, as its headless run saves it.
std::string boxmove_picture(const std::string& dir) {
    const ProcessResult run =
        run_child(bin_dir + "/boxmove", " ",
                  {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir + "/shots"}});
    const std::string picture = dir + "/shots/00000001.png";
    return run.status == 0 && std::filesystem::exists(picture) ? picture : "";
}

}  // namespace

Section terminal_section() {
    Section section{"terminal: CPU per picture, boxmove in a pty (xterm-256color, arrows typed)",
                    {}};
    char dir[] = "/tmp/wirebox-bench-terminal-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        section.rows.push_back(
            {"CPU per picture", std::nullopt, "", std::nullopt, {}, "no temporary directory"});
        return section;
    }
    std::string note;
    std::string picture;
    const std::string one_pixel = std::string(dir) + "/one-pixel.png";
    if (access(chafa.c_str(), X_OK) != 0) {
        note = "the chafa tool is not installed: no anchor";
    } else if (picture = boxmove_picture(dir); picture.empty()) {
        note = "no picture of boxmove for chafa";
    } else {
        // The temporary stream is destroyed at the end of this statement, so the file is written
        // out and closed before chafa reads it.
        std::ofstream(one_pixel, std::ios::binary)
            .write(reinterpret_cast<const char*>(one_pixel_png), sizeof one_pixel_png);
    }
    for (const Cells cells : sizes) {
        const std::string at = std::to_string(cells.columns) + "×" + std::to_string(cells.rows);
        const PictureRun run = boxmove_pictures(cells);
        std::optional<Measure> anchor;
        std::string row_note = run.problem;
        if (!picture.empty()) {
            const std::optional<double> whole = chafa_cpu_ns(picture, cells);
            const std::optional<double> start = chafa_cpu_ns(one_pixel, cells);
            if (whole && start) {
                // Subtracting the one-pixel run leaves chafa's cost for the picture itself: 12 ms
                // in all with 5 ms of start-up gives an anchor of 7 ms. This compares fairly with
                // boxmove, whose start-up is left out too.
                anchor = Measure{*whole - *start, "ns"};
                char text[96];
                std::snprintf(text, sizeof text, "chafa %.1f ms, of which %.1f ms start-up",
                              *whole / 1e6, *start / 1e6);
                row_note += (row_note.empty() ? "" : "; ") + std::string(text);
            } else {
                row_note += (row_note.empty() ? "" : "; ") + std::string("chafa failed");
            }
        }
        // Limits are in nanoseconds: 10 ms at 120 columns, along with a ratio below 1 against
        // chafa, and 30 ms at 300 columns. The 40-column row has no goal.
        std::vector<Goal> goals;
        if (cells.columns == 120) {
            goals = {{Goal::Kind::ratio_below, 1}, {Goal::Kind::below, 10e6}};
        } else if (cells.columns == 300) {
            goals = {{Goal::Kind::below, 30e6}};
        }
        section.rows.push_back(
            {"picture at " + at + " cells",
             run.cpu_ns ? std::optional(Measure{*run.cpu_ns, "ns"}) : std::nullopt,
             anchor ? "chafa tool, net" : "", anchor, goals, row_note});
    }
    if (!note.empty()) {
        // The reason for a missing anchor holds for all sizes, so it is added once, to the last
        // row.
        section.rows.back().note += (section.rows.back().note.empty() ? "" : "; ") + note;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return section;
}

FigureRow idle_in_terminal_row() {
    FigureRow row{"terminal (tmux)", std::nullopt, "", std::nullopt, {{Goal::Kind::equals, 0}}, ""};
    const std::string socket = "/tmp/wirebox-bench-tmux-" + std::to_string(getpid());
    // A socket named after this process, an empty configuration and no inherited TMUX variable
    // keep the run apart from the user's own tmux sessions and settings.
    const std::string tmux = "env -u TMUX tmux -S " + socket + " -f /dev/null ";
    // The two execs, the shell's and env's own, keep one process id throughout, so the pane's pid
    // read below is that of boxmove and not of a shell around it.
    shell_output(tmux + "new-session -d -x 100 -y 30 'exec env WIREBOX_DISPLAY=terminal " +
                 bin_dir + "/boxmove' 2>&1");
    const std::string pane = shell_output(tmux + "display -p '#{pane_pid}' 2>/dev/null");
    const pid_t pid = pane.empty() ? -1 : static_cast<pid_t>(std::stol(pane));
    if (pid <= 0) {
        row.note = "tmux could not be started";
    } else if (!settled(pid, 10000)) {
        row.note = "the program did not reach its key wait";
    } else {
        measure_idle(pid, row);
    }
    // The clean-up runs on every path, also when tmux did not start. The program gets a short time
    // to end on the space before the server is killed and its socket removed.
    shell_output(tmux + "send-keys Space 2>&1");
    std::this_thread::sleep_for(200ms);
    shell_output(tmux + "kill-server 2>&1");
    unlink(socket.c_str());
    return row;
}

}  // namespace wirebox::bench
