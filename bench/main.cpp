// ./wirebox bench: runs every benchmark and its floor in one go and prints one table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_benchmarks.h"
#include "figure_table.h"
#include "process_figures.h"

namespace wirebox::bench {
namespace {

// Keeps the median of each benchmark's repetitions and tells progress on standard error.
class Collector final : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }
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

std::vector<FigureRow> timed_rows(const Timings& t) {
    const std::string viewport_floor = "`memset` of the 135,000 viewport bytes";
    std::vector<FigureRow> rows = {
        timed_row(t, "`boxmove`: one key, headless (code read → picture ready)", "boxmove_key",
                  viewport_floor, "memset_viewport", 2.0),
        timed_row(t, "`cuberot`: one key, headless (code read → picture ready)", "cuberot_key",
                  viewport_floor, "memset_viewport", 2.0),
    };
    for (const LineCase& c : line_cases()) {
        rows.push_back(
            timed_row(t, c.what, "line_" + c.name,
                      "`memset` of the " + std::to_string(lit_pixels(c)) + " pixels it lights",
                      "line_" + c.name + "_floor"));
    }
    rows.push_back(timed_row(t, "`clearviewport` of the whole area", "clearviewport",
                             viewport_floor, "memset_viewport"));
    rows.push_back(timed_row(t, "window: a page turned into 32-bit pixels", "page_to_pixels",
                             "`memcpy` of the same 896,000 bytes of output", "memcpy_pixels", 2.0));
    rows.push_back(timed_row(t, "`floodfill` of the 99 × 99 front face (pattern 2)",
                             "floodfill_front_face", "`memset` of its 99 rows of 99 bytes",
                             "floodfill_front_face_floor"));
    rows.push_back(timed_row(t, "`floodfill` of the whole viewport (pattern 2)",
                             "floodfill_viewport", viewport_floor, "memset_viewport"));
    return rows;
}

}  // namespace
}  // namespace wirebox::bench

int main(int argc, char** argv) {
    using namespace wirebox::bench;
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string min_time = "--benchmark_min_time=0.2";
    arguments.insert(arguments.begin() + 1,
                     {repetitions.data(), aggregates.data(), min_time.data()});
    int count = static_cast<int>(arguments.size());
    register_drawing_benchmarks();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    std::cerr << "wirebox bench: measuring" << std::flush;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::vector<FigureRow> rows = timed_rows(collector.timings);
    // A filter asks for some benchmarks only: the processes are left out then.
    const bool filtered = std::any_of(argv, argv + argc, [](const char* argument) {
        return std::string_view(argument).starts_with("--benchmark_filter");
    });
    if (filtered) {
        std::cerr << "\n";
        std::cout << format_table(rows);
        return 0;
    }
    for (const FigureRow& row : start_up_rows()) {
        rows.push_back(row);
    }
    std::cerr << "." << std::flush;
    for (const FigureRow& row : peak_memory_rows()) {
        rows.push_back(row);
    }
    std::cerr << "." << std::flush;
    rows.push_back(idle_in_window_row());
    std::cerr << "." << std::flush;
    rows.push_back(idle_in_terminal_row());
    std::cerr << "\n";

    std::cout << "Machine: " << machine_description() << ". Times are medians of 7 runs.\n\n"
              << format_table(rows);
    return 0;
}
