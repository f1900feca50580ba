/*
 * Runs boxmove in xterm and kitty on a virtual X server, types arrows through that server and
 * works out CPU time, delay and bytes per key. real_terminal_section leads: it saves two headless
 * pictures, runs the sixel and Braille terminals, and uses the sizes found there to measure what
 * stands beside them, img2sixel for sixel and a replay of the changed cells for Braille. The runs
 * share one temporary directory, which is removed at the end. A figure that could not be taken
 * stays empty and a note often says why, so the section comes back in any case.
 */
#include "real_terminal_figures.h"

#include <fcntl.h>
#include <png.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/terminal/braille.h"
#include "display/terminal/layout.h"
#include "process_stats.h"
#include "text/cp866.h"
#include "x_server.h"

namespace wirebox::bench {
namespace {

using namespace std::chrono_literals;

const std::string bin_dir = WIREBOX_BIN_DIR;
// The arrows alternate, so 20 keys are ten there and ten back. The CPU and byte totals are divided
// by this number.
constexpr int keys_per_run = 20;
constexpr auto quiet = 150ms;
// xterm takes sixel images up to this size unless told otherwise.
constexpr ImageLimit xterm_sixel_limit{1000, 1000};

// `command -v` prints something for a tool the shell can find and nothing otherwise, so empty
// output means not installed.
bool installed(const std::string& tool) {
    return !shell_output("command -v " + tool + " 2>/dev/null").empty();
}

std::optional<Measure> as_ns(std::optional<double> ns) {
    return ns ? std::optional(Measure{*ns, "ns"}) : std::nullopt;
}

// Bytes the process has written so far (`wchar` of /proc/PID/io): for the program, all of them
// go to its terminal.
std::optional<double> bytes_written(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    // The file is made of lines such as "wchar: 5120", so a word and a number are read at a time.
    while (io >> name >> value) {
        if (name == "wchar:") {
            return static_cast<double>(value);
        }
    }
    return std::nullopt;
}

// The size of the terminal the process writes to, as the program reads it.
std::optional<winsize> terminal_size(pid_t pid) {
    // Opening descriptor 1 through /proc reaches the process's own terminal. O_NOCTTY keeps that
    // terminal from becoming the bench's controlling one.
    const int fd = open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    winsize size{};
    const bool ok = ioctl(fd, TIOCGWINSZ, &size) == 0;
    close(fd);
    return ok ? std::optional(size) : std::nullopt;
}

// CPU times and bytes are averages per key, and the latency is a median. Each figure may be
// missing on its own, and `problem` stays empty when the run went well.
struct TerminalRun {
    std::optional<double> program_ns, terminal_ns, server_ns, latency_ns, bytes;
    std::optional<double> first_bytes;  // everything up to the first key wait
    std::optional<winsize> size;
    std::string problem;
};

// boxmove in the terminal `command` (which takes the program after it), arrows typed through the
// X server, each waited for until the screen has been still for `quiet`.
TerminalRun run_in_terminal(std::vector<std::string> command, Environment env,
                            const std::string& dir) {
    TerminalRun run;
    // Each run has a server of its own, so its CPU time comes from this terminal alone.
    XServer x(1280, 1024);
    if (!x.running()) {
        run.problem = x.problem();
        return run;
    }
    // The program is started by the terminal and not by the bench, so its pid has to come through
    // a file. The shell writes its own pid, and since `exec` and `env` replace the process without
    // a new one, that number is boxmove's too.
    const std::string pid_file = dir + "/program.pid";
    // The directory is shared between runs, and the last run's file would give the pid of a
    // program that is gone.
    std::filesystem::remove(pid_file);
    command.insert(command.end(),
                   {"-e", "sh", "-c",
                    "echo $$ > " + pid_file + "; exec env WIREBOX_DISPLAY=terminal " +
                        shell_quote(bin_dir + "/boxmove")});
    env["DISPLAY"] = x.name();
    env["WAYLAND_DISPLAY"] = "";
    env["WIREBOX_SNAPSHOTS"] = "";
    // Drained before the terminal starts, so that the wait for a mapped window is about the
    // terminal's.
    x.drain();
    const pid_t terminal = start_child(command, env);
    const auto mapped = x.next_map(Clock::now() + 20s);
    pid_t program = -1;
    // Looks every 20 ms for up to 20 s. The file may exist before the number is in it, so a failed
    // read sets the pid back to -1 and tries again.
    for (auto until = Clock::now() + 20s; Clock::now() < until && program <= 0;) {
        std::ifstream in(pid_file);
        if (!(in >> program)) {
            program = -1;
            std::this_thread::sleep_for(20ms);
        }
    }
    // The tests run from left to right: `settled` is asked only once there is a pid. The message
    // below goes by the same order and names the first thing that went wrong.
    if (!mapped || program <= 0 || !settled(program, 20000)) {
        run.problem = !mapped        ? "the terminal showed no window"
                      : program <= 0 ? "the program did not start"
                                     : "the program did not reach its key wait";
        end_child(terminal, 100);
        return run;
    }
    x.last_change(500ms, Clock::now() + 5s);  // the first picture drawn to the end
    // The typed keys go to the window with the focus.
    x.focus(mapped->window);
    x.drain();
    run.size = terminal_size(program);
    // This count is a figure itself, the bytes of the first picture, and also the starting point
    // for the bytes per arrow.
    run.first_bytes = bytes_written(program);
    // The counters are read after the first picture is done, so the start-up is left out of the
    // figures per key.
    const auto program_before = process_cpu_ns(program);
    const auto terminal_before = process_cpu_ns(terminal);
    const auto server_before = process_cpu_ns(x.pid());
    std::vector<double> latencies;
    for (int i = 0; i < keys_per_run; ++i) {
        const auto sent = Clock::now();
        // Right and Left in turn move the box back and forth, so that the picture changes with
        // each key and the box does not wander off.
        x.type(i % 2 == 0 ? "Right" : "Left");
        // A key that changes nothing within 3 s adds no latency, which the check after the loop
        // notices.
        if (const auto changed = x.last_change(quiet, sent + 3s)) {
            latencies.push_back(std::chrono::duration<double, std::nano>(*changed - sent).count());
        }
    }
    // The program may still be working after the last change on the screen. Waiting for it puts
    // that work into the final counters.
    settled(program, 10000);
    const auto per_key = [](std::optional<double> before, std::optional<double> after) {
        // If 20 keys used 30 ms of CPU, the figure is 1.5 ms. Without one of the two readings
        // there is none.
        return before && after ? std::optional((*after - *before) / keys_per_run) : std::nullopt;
    };
    run.program_ns = per_key(program_before, process_cpu_ns(program));
    run.terminal_ns = per_key(terminal_before, process_cpu_ns(terminal));
    run.server_ns = per_key(server_before, process_cpu_ns(x.pid()));
    run.bytes = per_key(run.first_bytes, bytes_written(program));
    // The median is given only if all keys changed the screen. With 18 latencies there is no
    // figure, and the problem reads "2 of 20 keys changed nothing on the screen".
    if (latencies.size() == keys_per_run) {
        run.latency_ns = median(latencies);
    } else {
        run.problem = std::to_string(keys_per_run - latencies.size()) + " of " +
                      std::to_string(keys_per_run) + " keys changed nothing on the screen";
    }
    // Space is boxmove's end key, as it is in the headless sessions.
    x.type("space");
    end_child(program, 3000);
    end_child(terminal, 3000);
    return run;
}

// A snapshot's palette indices.
bool read_png_page(const std::string& path, Page& page) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where the second return is non-zero.
    // Both the reader and the file are released here, since the code below is left halfway.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // The rows are read straight into `page`, so a picture of another size would not fit, and
    // without a palette its values would not be indices.
    if (png_get_image_width(png, info) != screen_width_px ||
        png_get_image_height(png, info) != screen_height_px ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    // Spreads pixels of fewer than 8 bits to one byte each, so that a row fills exactly
    // screen_width_px entries of the page.
    png_set_packing(png);
    for (int y = 0; y < screen_height_px; ++y) {
        png_read_row(png, &page[static_cast<size_t>(y) * screen_width_px], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// boxmove's pictures before and after one arrow, as its headless run saves them.
struct Pictures {
    // Both pages are usable only if `ok` is true. The path of the first snapshot is kept because
    // img2sixel later reads the file itself.
    Page before{}, after{};
    std::string before_png;
    bool ok = false;
};

Pictures arrow_pictures(const std::string& dir) {
    Pictures p;
    const std::string shots = dir + "/shots";
    // The input starts with a zero byte, so its length of 3 is given; without it the string would
    // end before the first key. The arrow is the zero byte and 'M', and the blank ends the
    // program.
    const ProcessResult run =
        run_child(bin_dir + "/boxmove", std::string("\0M ", 3),
                  {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", shots}});
    p.before_png = shots + "/00000001.png";
    // The snapshots are read only after a run that ended with status 0, and one unreadable picture
    // makes the pair unusable.
    p.ok = run.status == 0 && read_png_page(p.before_png, p.before) &&
           read_png_page(shots + "/00000003.png", p.after);
    return p;
}

// What a terminal must be sent at least when Braille cells change from `before` to `after`: each
// changed cell's character, and for each run of changed cells in a row the cursor moved there.
std::string changed_cells(const Layout& layout, const BrailleCells& before,
                          const BrailleCells& after) {
    // If cells 3, 4 and 7 of the first row change and the layout starts at 0, the result is a
    // cursor move to 1;4, two characters, a move to 1;8 and one character. Equal pictures give an
    // empty string.
    std::string out;
    for (int row = 0; row < layout.height; ++row) {
        // Begins anew in each row, as a run cannot go on from the end of one row into the next.
        bool in_run = false;
        for (int column = 0; column < layout.width; ++column) {
            // The cells are stored row by row.
            const size_t i = static_cast<size_t>(row) * layout.width + column;
            const bool changed = before.cells()[i] != after.cells()[i];
            if (changed && !in_run) {
                // Terminals count rows and columns from 1, hence the 1 added to each.
                out += "\x1b[" + std::to_string(layout.top + row + 1) + ';' +
                       std::to_string(layout.left + column + 1) + 'H';
            }
            if (changed) {
                append_utf8(out, after.cells()[i].ch);
            }
            in_run = changed;
        }
    }
    return out;
}

struct Floor {
    // The bytes of the step from `before` to `after`; the step back is replayed but not counted
    // here.
    std::optional<double> bytes;
    TerminalRun replay;  // the terminal's and the X server's CPU drawing those bytes alone
};

// The changed cells alone, their bytes, and xterm drawing just them per arrow (the picture drawn
// whole first), written to it by `cat` from a pipe, the same number of times as the keys.
Floor braille_floor(const Pictures& pictures, const winsize& size, const std::string& dir) {
    Floor floor;
    // Takes the size of the terminal the program ran in, so the cells compared fall on the same
    // grid.
    const Layout layout = fit_picture(size, false);
    BrailleCells before, after;
    before.make(layout, pictures.before, {});
    after.make(layout, pictures.after, {});
    const std::string there = changed_cells(layout, before, after);
    const std::string back = changed_cells(layout, after, before);
    // Set before the replay, so this figure is there even if xterm cannot be started.
    floor.bytes = static_cast<double>(there.size());
    // Hides the cursor and clears the screen. Comparing with no earlier cells then adds the whole
    // picture, which the later changes build on.
    std::string first = "\x1b[?25l\x1b[2J";
    append_changed_cells(first, layout, before.cells(), {}, CHAFA_CANVAS_MODE_INDEXED_240);

    XServer x(1280, 1024);
    const std::string fifo = dir + "/cells";
    // mkfifo fails if the name is taken, so the directory can serve for one replay.
    if (!x.running() || mkfifo(fifo.c_str(), 0600) != 0) {
        floor.replay.problem = "no X server or no pipe for the replay";
        return floor;
    }
    x.drain();
    // The font and the number of cells are those of the Braille run, so that the two differ in
    // what is written and not in how large it is drawn.
    const pid_t terminal =
        start_child({"/usr/bin/xterm", "-fa", "DejaVu Sans Mono", "-fs", "9", "-geometry",
                     std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) + "+0+0", "-e",
                     "sh", "-c", "exec cat < " + fifo},
                    {{"DISPLAY", x.name()}, {"TERM", "xterm-256color"}});
    const auto mapped = x.next_map(Clock::now() + 20s);
    int out = -1;
    for (auto until = Clock::now() + 20s; out < 0 && Clock::now() < until;) {
        // Without O_NONBLOCK this call would hang until a reader comes. With it the call fails at
        // once, so the limit of 20 s holds even if xterm never starts.
        out = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // once cat reads it
        if (out < 0) {
            std::this_thread::sleep_for(20ms);
        }
    }
    // True only if the pipe took all the bytes in one write.
    const auto put = [&](const std::string& bytes) {
        return write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
    if (!mapped || out < 0 || !put(first)) {
        floor.replay.problem = "xterm did not start for the replay";
    } else {
        // The first picture has to be finished before the counters are read, or its drawing would
        // count among the changes.
        x.last_change(500ms, Clock::now() + 5s);
        x.drain();
        const auto terminal_before = process_cpu_ns(terminal);
        const auto server_before = process_cpu_ns(x.pid());
        std::vector<double> latencies;
        for (int i = 0; i < keys_per_run; ++i) {
            const auto sent = Clock::now();
            // Alternates as the arrows do, so that each write changes the same cells forth or
            // back.
            put(i % 2 == 0 ? there : back);
            if (const auto changed = x.last_change(quiet, sent + 3s)) {
                latencies.push_back(
                    std::chrono::duration<double, std::nano>(*changed - sent).count());
            }
        }
        const auto per_key = [](std::optional<double> b, std::optional<double> a) {
            return b && a ? std::optional((*a - *b) / keys_per_run) : std::nullopt;
        };
        floor.replay.terminal_ns = per_key(terminal_before, process_cpu_ns(terminal));
        floor.replay.server_ns = per_key(server_before, process_cpu_ns(x.pid()));
        if (latencies.size() == keys_per_run) {
            floor.replay.latency_ns = median(latencies);
        }
    }
    // Closing the pipe is the end of input for `cat`, and with its command ended xterm closes as
    // well. It comes before end_child, whose first round just waits for that.
    if (out >= 0) {
        close(out);
    }
    end_child(terminal, 3000);
    return floor;
}

struct Anchor {
    std::optional<double> cpu_ns;
    std::optional<double> bytes;
};

// img2sixel drawing the same picture at the program's image size, nearest neighbour; its start-up
// is left in: it is what a user of the tool pays.
Anchor img2sixel(const std::string& png, const winsize& size) {
    Anchor anchor;
    // The limits are those the program's own sixel picture is fitted to, so both images have the
    // same number of pixels.
    const Layout layout =
        fit_picture(size, true, ImageFit{xterm_sixel_limit, PixelAspect::four_by_three, 6});
    std::vector<double> cpu;
    for (int i = 0; i < 5; ++i) {
        const ProcessResult run =
            run_child("/usr/bin/img2sixel", "", {}, ChildOutput::keep, ChildInput::pipe,
                      {"-r", "nearest", "-w", std::to_string(layout.image_width_px), "-h",
                       std::to_string(layout.image_height_px), png});
        // One failed run leaves the CPU figure empty, as a median over fewer runs would not
        // compare.
        if (run.status != 0) {
            return anchor;
        }
        // User and system time are added up in nanoseconds: 0 s and 12000 µs give 12e6.
        const auto ns = [](const timeval& t) { return t.tv_sec * 1e9 + t.tv_usec * 1e3; };
        cpu.push_back(ns(run.usage.ru_utime) + ns(run.usage.ru_stime));
        anchor.bytes = static_cast<double>(run.out.size());
    }
    anchor.cpu_ns = median(cpu);
    return anchor;
}

std::string size_text(const std::optional<winsize>& size) {
    if (!size) {
        return "size unknown";
    }
    return std::to_string(size->ws_col) + "×" + std::to_string(size->ws_row) + " cells, " +
           std::to_string(size->ws_xpixel) + "×" + std::to_string(size->ws_ypixel) + " px";
}

// Adds four rows in a fixed order: program, terminal, X server, key to picture.
// real_terminal_section finds them again by counting back from the end, so a row added or moved
// here shifts those places. The note stands in the first row alone.
void add_rows(Section& section, const std::string& name, const TerminalRun& run) {
    const std::string note = run.problem.empty() ? size_text(run.size) : run.problem;
    section.rows.push_back(
        {name + ": program CPU", as_ns(run.program_ns), "", std::nullopt, {}, note});
    section.rows.push_back(
        {name + ": terminal CPU", as_ns(run.terminal_ns), "", std::nullopt, {}, ""});
    section.rows.push_back(
        {name + ": X server CPU", as_ns(run.server_ns), "", std::nullopt, {}, ""});
    section.rows.push_back(
        {name + ": key to picture", as_ns(run.latency_ns), "", std::nullopt, {}, ""});
}

std::optional<Measure> as_bytes(std::optional<double> bytes) {
    return bytes ? std::optional(Measure{*bytes, ""}) : std::nullopt;
}

}  // namespace

Section real_terminal_section() {
    Section section{"terminal pictures: boxmove in real terminals on Xvfb, per arrow key", {}};
    // Without these two tools the section is a single row that says so.
    if (!installed("Xvfb") || !installed("xterm")) {
        section.rows.push_back(
            {"xterm", std::nullopt, "", std::nullopt, {}, "needs Xvfb and xterm"});
        return section;
    }
    // An array and not a constant string, because mkdtemp writes the final name over the X's.
    char dir[] = "/tmp/wirebox-bench-real-terminal-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        section.rows.push_back(
            {"xterm", std::nullopt, "", std::nullopt, {}, "no temporary directory"});
        return section;
    }
    // Taken once and used for both comparisons. If it fails, the terminals are still measured and
    // their floors stay empty.
    const Pictures pictures = arrow_pictures(dir);
    const Environment plain = {{"TERM", ""}, {"COLORTERM", ""}, {"TMUX", ""}};

    // Sixel: xterm as a VT340 at 200 x 70 cells of its 6 x 13 font.
    const TerminalRun sixel =
        run_in_terminal({"/usr/bin/xterm", "-ti", "vt340", "-geometry", "200x70+0+0"}, plain, dir);
    add_rows(section, "sixel, xterm 200×70", sixel);
    // Four from the end is the program's CPU row just added. The goal is below 3 ms a key.
    section.rows[section.rows.size() - 4].goals = {{Goal::Kind::below, 3e6}};
    Anchor anchor;
    // The comparison needs the tool, a snapshot to draw and the size of the terminal from the run
    // above.
    if (installed("img2sixel") && pictures.ok && sixel.size) {
        anchor = img2sixel(pictures.before_png, *sixel.size);
    }
    section.rows.push_back({"sixel: bytes of the first picture",
                            as_bytes(sixel.first_bytes),
                            "img2sixel -r nearest",
                            as_bytes(anchor.bytes),
                            {{Goal::Kind::ratio_at_most, 1}},
                            "the whole screen, text row included"});
    // The anchor is still a whole picture, while the figure is the change after one arrow. The
    // goal therefore asks that an arrow cost no more than drawing everything again.
    section.rows.push_back({"sixel: bytes per arrow",
                            as_bytes(sixel.bytes),
                            "img2sixel -r nearest",
                            as_bytes(anchor.bytes),
                            {{Goal::Kind::ratio_at_most, 1}},
                            "the rows of cells that changed"});
    section.rows.push_back(
        {"sixel: img2sixel's CPU per picture",
         as_ns(anchor.cpu_ns),
         "",
         std::nullopt,
         {},
         installed("img2sixel") ? "start-up included" : "img2sixel is not installed"});

    // Braille: xterm as itself, 120 x 40, with a font that has Braille.
    const TerminalRun braille = run_in_terminal(
        {"/usr/bin/xterm", "-fa", "DejaVu Sans Mono", "-fs", "9", "-geometry", "120x40+0+0"},
        {{"TERM", "xterm-256color"}, {"COLORTERM", ""}, {"TMUX", ""}}, dir);
    // The code below counts on these four rows being the last in the section.
    add_rows(section, "Braille, xterm 120×40", braille);
    Floor floor;
    if (pictures.ok && braille.size) {
        floor = braille_floor(pictures, *braille.size, dir);
    }
    // Beside the terminal's, the X server's CPU and the time to the picture: the same in xterm
    // drawing the changed cells alone.
    const size_t terminal_row = section.rows.size() - 3;
    // The order has to be that of the rows add_rows made, from the terminal's on: entry 0 goes to
    // terminal CPU, 1 to X server CPU and 2 to key to picture.
    const std::optional<double> replayed[] = {floor.replay.terminal_ns, floor.replay.server_ns,
                                              floor.replay.latency_ns};
    for (size_t i = 0; i < 3; ++i) {
        FigureRow& row = section.rows[terminal_row + i];
        row.floor = "the changed cells alone";
        row.floor_measured = as_ns(replayed[i]);
        // If the replay failed, the reason appears once, beside the first of the three empty
        // floors.
        row.note = i == 0 ? floor.replay.problem : "";
    }
    // Only the terminal's CPU gets a goal; the other two rows show their floors for comparison.
    section.rows[terminal_row].goals = {{Goal::Kind::ratio_at_most, 2}};
    // With a floor of 40 bytes, up to 60 a key meet the goal.
    section.rows.push_back({"Braille: bytes per arrow",
                            as_bytes(braille.bytes),
                            "the changed cells alone",
                            as_bytes(floor.bytes),
                            {{Goal::Kind::ratio_at_most, 1.5}},
                            "floor: their characters, a cursor placed before each run of them"});

    // kitty's graphics protocol, drawn in software.
    if (installed("kitty")) {
        // The "c" after the numbers makes kitty count in cells, so the window has the 120×40 of
        // the Braille run. With software drawing the work shows up as CPU time.
        const TerminalRun kitty = run_in_terminal(
            {"/usr/bin/kitty", "-o", "initial_window_width=120c", "-o",
             "initial_window_height=40c"},
            {{"TERM", "xterm-kitty"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"TMUX", ""}}, dir);
        add_rows(section, "kitty", kitty);
        // The bytes per arrow are taken as the bytes per picture, with a goal below 10 KiB.
        section.rows.push_back({"kitty: bytes per picture",
                                as_bytes(kitty.bytes),
                                "",
                                std::nullopt,
                                {{Goal::Kind::below, 10240}},
                                "PNG, 4 bits a pixel"});
    } else {
        section.rows.push_back(
            {"kitty", std::nullopt, "", std::nullopt, {}, "kitty is not installed"});
    }
    std::error_code ignored;
    // With an error code this call does not throw, so a directory that cannot be removed does not
    // cost the figures already measured.
    std::filesystem::remove_all(dir, ignored);
    return section;
}

}  // namespace wirebox::bench
