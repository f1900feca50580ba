// The one table ./wirebox bench prints: each figure beside its floor from the same run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wirebox::bench {

struct Measure {
    double value = 0;
    std::string unit;  // "ns", "KiB", "ticks"
};

struct FigureRow {
    std::string figure;
    std::optional<Measure> measured;  // empty when it could not be measured here
    std::string floor;                // empty when the floor is zero itself
    std::optional<Measure> floor_measured;
    std::optional<double> goal_ratio;  // at most this many times the floor
    bool goal_zero = false;            // the figure itself must be 0
    std::string note;                  // why a figure is missing, or what it counts
};

// Times in nanoseconds per iteration of the Google Benchmark runs, by benchmark name.
using Timings = std::map<std::string, double>;

// A row from two benchmarks of the same run.
FigureRow timed_row(const Timings& timings, const std::string& figure, const std::string& name,
                    const std::string& floor, const std::string& floor_name,
                    std::optional<double> goal_ratio = std::nullopt);

// Markdown, so that it goes into the README as it is.
std::string format_table(const std::vector<FigureRow>& rows);
// "15 cores, 23.4 GiB memory".
std::string machine_description();

}  // namespace wirebox::bench
