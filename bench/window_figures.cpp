/*
 * Measures from outside how windowed programs start, answer keys and wait: it runs them as child
 * processes against a private Xvfb and reads CPU time, memory and threads from the process and
 * picture changes from the server. run_keys makes one server per program and size, brings the
 * window up through start_window, types the keys and returns a KeyRun; window_key_sections sets
 * these side by side in rows. window_start_section shares one server among repeated starts, each
 * of which first drains the events left by the one before. A figure that could not be taken stays
 * empty on its way into the table.
 */
#include "window_figures.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "process_stats.h"
#include "x_server.h"

namespace wirebox::bench {
namespace {

using namespace std::chrono_literals;

// The build hands in both directories as macros: boxmove and cuberot are started from this one,
// the two programs they are compared with from WIREBOX_BENCH_DIR.
const std::string bin_dir = WIREBOX_BIN_DIR;
const std::string sdl_anchor = std::string(WIREBOX_BENCH_DIR) + "/sdl_anchor";
const std::string xshm_floor = std::string(WIREBOX_BENCH_DIR) + "/xshm_floor";
// SDL2's own CPU path: its software renderer into a window whose pixels stay plain memory.
const Environment sdl_on_the_cpu = {{"SDL_RENDER_DRIVER", "software"},
                                    {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
const std::string dosbox = "/usr/bin/dosbox";

struct Size {
    int width_px;
    int height_px;
};
// The 4:3 window at one, two, three and six times the picture.
constexpr Size sizes[] = {{640, 480}, {1280, 960}, {1920, 1440}, {3840, 2880}};
// Also handed to xshm_floor, which prepares its pictures for exactly this many keys.
constexpr int keys_per_size = 40;
// A key's pictures have all arrived when the screen stays unchanged this long.
constexpr auto quiet = 150ms;
// The title in window_start_section says "median of 7" as plain text, so the two must change
// together.
constexpr int start_runs = 7;

// The window starts at the largest whole size that fits 90 % of the desktop: a desktop a little
// larger than the size over 0.9 gives that size.
Size desktop_for(Size window) {
    // For 1280 x 960 this gives 1423 + 16 = 1439 by 1067 + 16 = 1083. 90 % of that is about 1295 x
    // 974, which holds 1280 x 960 but not the next whole size, 1920 x 1440.
    return {static_cast<int>(std::ceil(window.width_px / 0.9)) + 16,
            static_cast<int>(std::ceil(window.height_px / 0.9)) + 16};
}

// DISPLAY names the private server, so that the program's window opens there and not on the
// desktop of whoever runs the bench.
Environment window_environment(const XServer& x) {
    return {{"DISPLAY", x.name()},
            {"WAYLAND_DISPLAY", ""},
            {"WIREBOX_DISPLAY", "window"},
            {"WIREBOX_SNAPSHOTS", ""}};
}

// What one program did at one size. An empty figure was not measured; `problem` can be set beside
// figures that were, as when the CPU time is known but some keys changed nothing.
struct KeyRun {
    std::optional<double> cpu_ns_per_key;
    std::optional<double> server_cpu_ns_per_key;  // the X server's, drawing what it is sent
    std::optional<double> latency_ns;             // median over the keys
    std::optional<long> peak_kib;
    std::optional<long> threads;
    std::vector<uint32_t> pixels;  // what the window showed after the keys
    std::string problem;
};

// Starts `command` on `x`, waits until its window is up and it waits for a key, and gives the
// window it showed last (the earlier ones may be gone).
std::optional<unsigned long> start_window(XServer& x, const std::vector<std::string>& command,
                                          pid_t& pid, std::string& problem,
                                          const Environment& extra = {}) {
    // Map events of an earlier program would otherwise be taken for this one's window.
    x.drain();
    Environment env = window_environment(x);
    // Inserting keeps the keys already present, so `extra` can add variables but cannot replace
    // those of window_environment.
    env.insert(extra.begin(), extra.end());
    // `pid` is handed out before the wait for a window, so that the caller can end the child even
    // when none appears.
    pid = start_child(command, env);
    const auto mapped = x.next_map(Clock::now() + 20s);
    if (!mapped) {
        problem = "no window was mapped";
        return std::nullopt;
    }
    unsigned long window = mapped->window;
    settled(pid, 20000);
    // A deadline of now takes just the map events that have already come, and the loop ends at the
    // first moment there are none.
    while (const auto later = x.next_map(Clock::now())) {
        window = later->window;
    }
    return window;
}

// Each run has a server of its own, sized for the window, so the server's CPU time belongs to this
// program alone and no state is carried to the next run. When the server or the window fails to
// appear, the figures stay empty and `problem` tells why.
KeyRun run_keys(const std::vector<std::string>& command, Size size,
                const std::pair<std::string, std::string>& keys, const Environment& extra = {}) {
    KeyRun run;
    const Size desktop = desktop_for(size);
    XServer x(desktop.width_px, desktop.height_px);
    if (!x.running()) {
        run.problem = x.problem();
        return run;
    }
    pid_t pid = -1;
    const std::optional<unsigned long> window = start_window(x, command, pid, run.problem, extra);
    if (!window) {
        end_child(pid, 100);
        return run;
    }
    // An unreadable size compares as different too, so the resize is then tried as well. The
    // program gets time to redraw before anything is counted.
    if (x.window_size(*window) != std::pair{size.width_px, size.height_px}) {
        x.resize(*window, size.width_px, size.height_px);
        settled(pid, 10000);
    }
    // XTEST keys go to the window that has the focus, and the server is started without a window
    // manager that would give it.
    x.focus(*window);
    // Changes drawn while starting or resizing would otherwise count as the first key's picture.
    x.drain();
    // Both counters are read once the program has started, so the differences taken below leave
    // out the cost of starting.
    const std::optional<double> before = process_cpu_ns(pid);
    const std::optional<double> server_before = process_cpu_ns(x.pid());
    std::vector<double> latencies;
    for (int i = 0; i < keys_per_size; ++i) {
        const auto sent = Clock::now();
        // The keys alternate, beginning with the first, so the picture moves forth and back.
        // xshm_floor prepares its pictures in this same order.
        x.type(i % 2 == 0 ? keys.first : keys.second);
        // last_change returns the moment of the last change, not the end of the quiet time. With
        // changes 4 ms and 9 ms after the key, it returns at about 159 ms and the latency is 9 ms.
        // A key that changes nothing within 3 s adds no latency.
        if (const auto changed = x.last_change(quiet, sent + 3s)) {
            latencies.push_back(std::chrono::duration<double, std::nano>(*changed - sent).count());
        }
    }
    // Work that follows the last picture still belongs to the keys, so the program comes to rest
    // before the second reading.
    settled(pid, 20000);
    const std::optional<double> after = process_cpu_ns(pid);
    const std::optional<double> server_after = process_cpu_ns(x.pid());
    if (server_before && server_after) {
        // Divided by the keys sent, including those that changed nothing.
        run.server_cpu_ns_per_key = (*server_after - *server_before) / keys_per_size;
    }
    // Read while the program still runs and waits, as its memory, threads and window are gone once
    // it ends.
    run.peak_kib = peak_resident_kib(pid);
    run.threads = thread_count(pid);
    // Comes after the server's second CPU reading, so that fetching the image is not charged to
    // the keys.
    run.pixels = x.window_pixels(*window);
    if (before && after) {
        run.cpu_ns_per_key = (*after - *before) / keys_per_size;
    } else {
        run.problem = "the program ended during the keys";
    }
    // A median over fewer keys would hide the ones without an answer, so it is given only when all
    // 40 have one. With 38 latencies the field stays empty and the problem reads "2 of 40 keys
    // changed nothing on the screen".
    if (latencies.size() == keys_per_size) {
        run.latency_ns = median(latencies);
    } else if (run.problem.empty()) {
        run.problem = std::to_string(keys_per_size - latencies.size()) + " of " +
                      std::to_string(keys_per_size) + " keys changed nothing on the screen";
    }
    x.type("space");
    end_child(pid, 3000);
    return run;
}

std::optional<Measure> as_time(std::optional<double> ns) {
    return ns ? std::optional(Measure{*ns, "ns"}) : std::nullopt;
}

// One start of a program. Without a window in time, `maps` stays 0 and the other fields stay
// empty.
struct StartRun {
    std::optional<double> map_ns;
    int maps = 0;
    std::optional<long> peak_kib;
    std::optional<long> threads;
};

// Exec to the last MapNotify in the second after the first (a window made again is seen only
// when it is mapped again); the windows mapped in that second; memory and threads at its end,
// while the program waits.
StartRun start_once(XServer& x, const std::vector<std::string>& command, const Environment& env) {
    StartRun run;
    x.drain();
    const auto began = Clock::now();
    const pid_t pid = start_child(command, env);
    if (auto mapped = x.next_map(began + 20s)) {
        // Fixed by the first map and not moved by later ones. Maps at 80 ms and 300 ms give map_ns
        // of 300 ms and maps of 2, with memory and threads read at 1080 ms.
        const auto until = mapped->at + 1s;
        run.maps = 1;
        while (const auto again = x.next_map(until)) {
            mapped = again;
            ++run.maps;
        }
        run.map_ns = std::chrono::duration<double, std::nano>(mapped->at - began).count();
        std::this_thread::sleep_until(until);
        run.peak_kib = peak_resident_kib(pid);
        run.threads = thread_count(pid);
    }
    // Reached without a window as well, so the child is ended on that path too.
    kill(pid, SIGTERM);
    end_child(pid, 3000);
    return run;
}

struct StartFigures {
    std::optional<double> map_ns;
    std::optional<double> maps;
    std::optional<double> peak_kib;
    std::optional<double> threads;
};

// Sums up seven starts after one that is not counted: medians for time, memory and threads, but
// the largest count for the maps. Six starts with one map and one with two give 2, so a window
// that is made again only now and then still shows.
StartFigures start_figures(XServer& x, const std::vector<std::string>& command,
                           const Environment& env) {
    start_once(x, command, env);  // warms the file cache, and lets dosbox write its settings
    std::vector<double> maps_ns, maps, peaks, threads;
    for (int i = 0; i < start_runs; ++i) {
        const StartRun run = start_once(x, command, env);
        // One start without a window empties the whole result, rather than giving a median over
        // the starts that worked.
        if (!run.map_ns) {
            return {};
        }
        maps_ns.push_back(*run.map_ns);
        maps.push_back(run.maps);
        if (run.peak_kib) {
            peaks.push_back(static_cast<double>(*run.peak_kib));
        }
        if (run.threads) {
            threads.push_back(static_cast<double>(*run.threads));
        }
    }
    StartFigures figures{median(maps_ns), *std::max_element(maps.begin(), maps.end()), std::nullopt,
                         std::nullopt};
    // Memory and threads can be missing from single runs. The median is taken over those that have
    // them, and is skipped when none has.
    if (!peaks.empty()) {
        figures.peak_kib = median(peaks);
    }
    if (!threads.empty()) {
        figures.threads = median(threads);
    }
    return figures;
}

// A missing value stays missing instead of turning into a 0 that would read as measured. The
// overload for long below serves the KeyRun figures, this one the StartFigures.
std::optional<Measure> measure(std::optional<double> value, const std::string& unit) {
    return value ? std::optional(Measure{*value, unit}) : std::nullopt;
}

std::optional<Measure> measure(std::optional<long> value, const std::string& unit) {
    return value ? std::optional(Measure{static_cast<double>(*value), unit}) : std::nullopt;
}

}  // namespace

std::vector<Section> window_key_sections() {
    Section cpu{"window: CPU per key, utime + stime of the whole process (Xvfb, keys by XTEST)",
                {}};
    Section latency{"window: key sent → last change of the picture on the X server (median)", {}};
    Section server{
        "window: the X server's own CPU per key, putting the picture it is sent on screen", {}};
    Section cube{"window: cuberot, same measures", {}};
    const std::pair<std::string, std::string> arrows{"Right", "Left"};
    for (const Size size : sizes) {
        const std::string at = std::to_string(size.width_px) + "×" + std::to_string(size.height_px);
        const std::string width = std::to_string(size.width_px);
        const std::string height = std::to_string(size.height_px);
        const KeyRun program = run_keys({bin_dir + "/boxmove"}, size, arrows);
        // The floor must know the size and the number of keys before its window opens. For 40 keys
        // it holds 41 pictures, the first being the one shown before any key; a 41st key would end
        // it.
        const KeyRun floor =
            run_keys({xshm_floor, width, height, std::to_string(keys_per_size)}, size, arrows);
        // The same SDL2 program runs twice: here held to its software path by the environment,
        // below with whatever SDL2 picks by itself.
        const KeyRun on_the_cpu =
            run_keys({sdl_anchor, width, height}, size, arrows, sdl_on_the_cpu);
        const KeyRun anchor = run_keys({sdl_anchor, width, height}, size, arrows);
        // 1920 × 1440 is measured, not bound: the goals name the other three sizes.
        const bool bound = size.width_px != 1920;
        // goal(1.3) gives one ratio_at_most goal at 640 and an empty list at 1920, where the row
        // then shows its figures without a bound.
        const auto goal = [bound](double at_most) {
            return bound ? std::vector<Goal>{{Goal::Kind::ratio_at_most, at_most}}
                         : std::vector<Goal>{};
        };
        std::string note = program.problem;
        // Joins the problems of the four runs into one note, such as "no window was mapped; floor:
        // no window was mapped". boxmove's own comes first and without a name.
        const auto also = [&note](const std::string& what, const std::string& problem) {
            if (!problem.empty()) {
                note += (note.empty() ? "" : "; ") + what + ": " + problem;
            }
        };
        also("floor", floor.problem);
        also("SDL2 CPU path", on_the_cpu.problem);
        also("SDL2 program", anchor.problem);
        // The floor does the same work only if it shows the same picture.
        std::string floor_note;
        // Compared only when boxmove's window could be read, as an empty vector means no reading
        // and not an empty picture.
        if (!program.pixels.empty() && program.pixels != floor.pixels) {
            floor_note = "the floor's pixels differ from boxmove's";
        }
        const std::string figure = "boxmove " + at;
        cpu.rows.push_back({figure, as_time(program.cpu_ns_per_key), "XShm floor",
                            as_time(floor.cpu_ns_per_key), goal(1.3),
                            floor_note.empty() ? note : floor_note});
        // The notes of this size stand in the first row, so the further CPU rows leave theirs
        // empty.
        cpu.rows.push_back({figure,
                            as_time(program.cpu_ns_per_key),
                            "SDL2 CPU path",
                            as_time(on_the_cpu.cpu_ns_per_key),
                            {},
                            ""});
        cpu.rows.push_back({figure, as_time(program.cpu_ns_per_key), "SDL2 program",
                            as_time(anchor.cpu_ns_per_key), goal(1.5), ""});
        // Rows on the server's CPU carry no goals: they show cost that a program moves out of its
        // own process and into the server.
        server.rows.push_back({figure,
                               as_time(program.server_cpu_ns_per_key),
                               "XShm floor",
                               as_time(floor.server_cpu_ns_per_key),
                               {},
                               ""});
        server.rows.push_back({figure,
                               as_time(program.server_cpu_ns_per_key),
                               "SDL2 CPU path",
                               as_time(on_the_cpu.server_cpu_ns_per_key),
                               {},
                               ""});
        latency.rows.push_back({figure, as_time(program.latency_ns), "XShm floor",
                                as_time(floor.latency_ns), goal(1.3), floor_note});
        latency.rows.push_back({figure,
                                as_time(program.latency_ns),
                                "SDL2 CPU path",
                                as_time(on_the_cpu.latency_ns),
                                {},
                                ""});
        latency.rows.push_back({figure,
                                as_time(program.latency_ns),
                                "SDL2 program",
                                as_time(anchor.latency_ns),
                                {{Goal::Kind::ratio_at_most, 1.5}},
                                ""});
        // Memory and threads are listed for this one size, from runs already made.
        if (size.width_px == 1280) {
            cpu.rows.push_back({"  peak memory, " + at,
                                measure(program.peak_kib, "KiB"),
                                "XShm floor",
                                measure(floor.peak_kib, "KiB"),
                                {},
                                ""});
            cpu.rows.push_back({"  threads, " + at,
                                measure(program.threads, ""),
                                "SDL2 program",
                                measure(anchor.threads, ""),
                                {},
                                ""});
        }
        // cuberot is run at the smallest and the largest size, with its own keys. It is set beside
        // the SDL2 program's arrow run from above, which is not repeated.
        if (size.width_px == 640 || size.width_px == 3840) {
            const KeyRun turns = run_keys({bin_dir + "/cuberot"}, size, {"s", "a"});
            cube.rows.push_back({"CPU per key " + at,
                                 as_time(turns.cpu_ns_per_key),
                                 "SDL2 program",
                                 as_time(anchor.cpu_ns_per_key),
                                 {},
                                 turns.problem});
            cube.rows.push_back({"key to picture " + at,
                                 as_time(turns.latency_ns),
                                 "SDL2 program",
                                 as_time(anchor.latency_ns),
                                 {},
                                 ""});
        }
    }
    return {cpu, server, latency, cube};
}

Section window_start_section() {
    Section section{
        "window start: exec → last MapNotify on the X server (median of 7), 1920×1080 "
        "desktop",
        {}};
    XServer x(1920, 1080);
    if (!x.running()) {
        // The row is still made without a server, so that the table shows the reason in place of
        // the figures.
        section.rows.push_back(
            {"exec to window mapped", std::nullopt, "dosbox", std::nullopt, {}, x.problem()});
        return section;
    }
    const StartFigures program = start_figures(x, {bin_dir + "/boxmove"}, window_environment(x));
    StartFigures anchor;
    std::string note;
    // mkdtemp writes the name it chose over the six X, so this has to be a writable array.
    char home[] = "/tmp/wirebox-bench-dosbox-XXXXXX";
    if (access(dosbox.c_str(), X_OK) != 0) {
        note = "dosbox is not installed: no anchor";
    } else if (mkdtemp(home) == nullptr) {
        note = "no directory for dosbox's settings";
    } else {
        // Started empty, with its settings in a directory of its own and no sound device to
        // look for, as the programs have none.
        Environment env = window_environment(x);
        // All of dosbox's starts share this directory: the uncounted first one can write its
        // settings there, and the counted ones find them.
        env["HOME"] = home;
        env["SDL_AUDIODRIVER"] = "dummy";
        anchor = start_figures(x, {dosbox}, env);
        if (!anchor.map_ns) {
            note = "dosbox mapped no window";
        }
        // With an error code a failed removal does not throw, so the figures taken so far are
        // kept.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    section.rows.push_back({"exec to window mapped",
                            measure(program.map_ns, "ns"),
                            "dosbox",
                            measure(anchor.map_ns, "ns"),
                            {{Goal::Kind::ratio_at_most, 0.75}},
                            note});
    // The count is the largest of the seven starts, so a single start that maps twice misses the
    // goal of 1.
    section.rows.push_back({"times the window is mapped",
                            measure(program.maps, ""),
                            "dosbox",
                            measure(anchor.maps, ""),
                            {{Goal::Kind::equals, 1}},
                            ""});
    section.rows.push_back({"peak memory, 1 s after map",
                            measure(program.peak_kib, "KiB"),
                            "dosbox",
                            measure(anchor.peak_kib, "KiB"),
                            {{Goal::Kind::ratio_at_most, 1}},
                            ""});
    section.rows.push_back({"threads, 1 s after map",
                            measure(program.threads, ""),
                            "dosbox",
                            measure(anchor.threads, ""),
                            {},
                            ""});
    return section;
}

// Starts boxmove, leaves it waiting for a key and lets measure_idle fill the row. If no window
// comes, start_window has put the reason straight into the row's note.
FigureRow idle_in_window_row() {
    FigureRow row{"window (Xvfb)", std::nullopt, "", std::nullopt, {{Goal::Kind::equals, 0}}, ""};
    XServer x(1920, 1080);
    if (!x.running()) {
        row.note = x.problem();
        return row;
    }
    pid_t pid = -1;
    if (!start_window(x, {bin_dir + "/boxmove"}, pid, row.note)) {
        end_child(pid, 100);
        return row;
    }
    measure_idle(pid, row);
    x.type("space");
    end_child(pid, 3000);
    return row;
}

}  // namespace wirebox::bench
