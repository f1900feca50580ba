// ./wirebox bench: every figure beside its floor or anchor, measured in one go, in one table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_benchmarks.h"
#include "figure_table.h"
#include "launcher_start.h"
#include "page_figures.h"
#include "process_figures.h"
#include "real_terminal_figures.h"
#include "record_figures.h"
#include "terminal_figures.h"
#include "terminal_start.h"
#include "window_figures.h"

namespace wirebox::bench {
namespace {

// Keeps the median of each benchmark's repetitions and tells progress on standard error.
class Collector final : public benchmark::BenchmarkReporter {
  public:
    // Returning true lets the library go on with the benchmarks. Nothing is printed here, so
    // standard output holds the final table alone.
    bool ReportContext(const Context&) override { return true; }
    // With five repetitions the library reports aggregates such as mean and median, and the median
    // alone is kept. It is stored under the function name without the suffixes for repetitions or
    // aggregate, because timed_row looks it up by a plain name such as "boxmove_key". A benchmark
    // that failed leaves no entry, just its message on standard error.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::cerr << run.benchmark_name() << ": " << run.error_message << "\n";
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                timings[run.run_name.function_name] = run.GetAdjustedRealTime();
                std::cerr << "." << std::flush;
            }
        }
    }
    Timings timings;
};

// Shared by the clearviewport row and the whole-viewport floodfill row, which are both set beside
// the one timing "viewport_rows".
const std::string viewport_floor = "memset 250 rows";

// Both programs are held against the same floor. The goal is a ratio: with a floor of 10 µs, a key
// may take up to 20 µs.
Section headless_key_section(const Timings& t) {
    const std::string key_floor = "read+rows+copy";
    return {"in this process: one key, code read from a file → picture composed",
            {timed_row(t, "boxmove key", "boxmove_key", key_floor, "key_floor",
                       {{Goal::Kind::ratio_at_most, 2}}),
             timed_row(t, "cuberot key", "cuberot_key", key_floor, "key_floor",
                       {{Goal::Kind::ratio_at_most, 2}})}};
}

// Builds rows by looking up timings under names put together here. A line case named "x" is found
// as "line_x" and its floor as "line_x_floor", so these names must match the ones the benchmarks
// are registered with. The rows carry no goal.
Section drawing_section(const Timings& t) {
    Section section{"in this process: drawing operations beside the stores they cannot do without",
                    {}};
    for (const LineCase& c : line_cases()) {
        section.rows.push_back(timed_row(t, c.what, "line_" + c.name,
                                         "its " + std::to_string(lit_pixels(c)) + " px stored",
                                         "line_" + c.name + "_floor"));
    }
    section.rows.push_back(
        timed_row(t, "clearviewport", "clearviewport", viewport_floor, "viewport_rows"));
    section.rows.push_back(timed_row(t, "floodfill 99 × 99 face", "floodfill_front_face",
                                     "memset 99 rows", "floodfill_front_face_floor"));
    section.rows.push_back(timed_row(t, "floodfill whole viewport", "floodfill_viewport",
                                     viewport_floor, "viewport_rows"));
    return section;
}

void progress(const char* what) {
    std::cerr << " " << what << std::flush;
}

// An empty `part` measures everything, and a name measures that part alone. An unknown name
// matches no block and gives an empty vector, which run_only takes as the sign of a wrong name.
// The blocks run in the order their sections have in the table, and each tells its name before its
// slow work begins.
std::vector<Section> process_sections(const std::string& part) {
    std::vector<Section> sections;
    if (part.empty() || part == "window") {
        progress("window");
        for (Section& section : window_key_sections()) {
            sections.push_back(std::move(section));
        }
    }
    if (part.empty() || part == "start") {
        progress("start");
        sections.push_back(window_start_section());
        sections.push_back({"terminal start: exec → first picture, 120×40 cells (median of 7)",
                            {terminal_start_row()}});
    }
    if (part.empty() || part == "launcher") {
        progress("launcher");
        sections.push_back({"launcher: exec → boxmove's first key wait and out (median of 31)",
                            {launcher_start_row()}});
    }
    if (part.empty() || part == "terminal") {
        progress("terminal");
        sections.push_back(terminal_section());
        sections.push_back(real_terminal_section());
    }
    if (part.empty() || part == "idle") {
        progress("idle");
        sections.push_back({"idle: CPU ticks while boxmove waits 5 s for a key",
                            {idle_in_window_row(), idle_in_terminal_row()}});
    }
    if (part.empty() || part == "headless") {
        progress("headless");
        // Start-up times and memory peaks share one section, the times first.
        Section headless{"headless processes: exec → first key wait and out; peak memory", {}};
        for (const FigureRow& row : start_up_rows()) {
            headless.rows.push_back(row);
        }
        for (const FigureRow& row : peak_memory_rows()) {
            headless.rows.push_back(row);
        }
        sections.push_back(headless);
    }
    if (part.empty() || part == "record") {
        progress("record");
        sections.push_back(record_section());
    }
    if (part.empty() || part == "page") {
        progress("page");
        sections.push_back(page_section());
    }
    return sections;
}

// The names in this message repeat the ones process_sections compares with, so a new part has to
// be added in both places. A wrong name ends with status 2 and prints no table.
int run_only(const std::string& part) {
    std::cerr << "wirebox bench:" << std::flush;
    const std::vector<Section> sections = process_sections(part);
    std::cerr << "\n";
    if (sections.empty()) {
        std::cerr
            << "wirebox bench: --only takes window, start, launcher, terminal, idle, headless, "
               "record or page\n";
        return 2;
    }
    std::cout << format_table(sections);
    return 0;
}

}  // namespace
}  // namespace wirebox::bench

int main(int argc, char** argv) {
    using namespace wirebox::bench;
    // --only=window, start, launcher, terminal, idle, headless, record or page measures that part
    // alone.
    std::string only;
    // Collects what is meant for the benchmark library, which would reject --only as an argument
    // it does not know.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--only=")) {
            // Seven is the length of "--only=", so "--only=page" leaves "page". If the option is
            // given twice the last one counts, and with nothing after the sign the full bench
            // runs.
            only = argv[i] + 7;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    if (!only.empty()) {
        return run_only(only);
    }
    // The library takes char pointers, so these defaults are named strings that outlive the calls
    // using their data.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string min_time = "--benchmark_min_time=0.1";
    // The defaults go right after the program's name and before the user's own arguments. The
    // library reads flags from left to right, so a repetition count given by the user comes later
    // and wins.
    arguments.insert(arguments.begin() + 1,
                     {repetitions.data(), aggregates.data(), min_time.data()});
    int count = static_cast<int>(arguments.size());
    register_drawing_benchmarks();
    // Initialize takes the flags it knows out of the array and lowers `count`. Whatever is left
    // after the program's name is unknown and ends the bench with status 2.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    std::cerr << "wirebox bench: in this process" << std::flush;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // These sections are built now, since the filtered path prints them alone. In the full table
    // they come after the process sections.
    std::vector<Section> in_process = {headless_key_section(collector.timings),
                                       drawing_section(collector.timings)};
    // A filter asks for some benchmarks only: the processes are left out then.
    const bool filtered = std::any_of(argv, argv + argc, [](const char* argument) {
        // The test looks at the untouched argv, because Initialize has already removed the flag
        // from `arguments`.
        return std::string_view(argument).starts_with("--benchmark_filter");
    });
    if (filtered) {
        std::cerr << "\n";
        std::cout << format_table(in_process);
        return 0;
    }
    // The empty name stands for all the parts.
    std::vector<Section> sections = process_sections("");
    for (Section& section : in_process) {
        sections.push_back(std::move(section));
    }
    std::cerr << "\n";
    std::cout << "Machine: " << machine_description()
              << ". In-process times: medians of 5 runs.\n\n"
              << format_table(sections);
    return 0;
}
