// The one table ./wirebox bench prints: each figure beside its floor or anchor from the same run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wirebox::bench {

struct Measure {
    double value = 0;
    std::string unit;  // "ns" (any time), "KiB", "KB" (1000 bytes), "ticks", or "" for a count
};

struct Goal {
    enum class Kind {
        ratio_at_most,  // figure / floor ≤ bound
        ratio_below,    // figure / floor < bound
        below,          // figure < bound, in the figure's unit
        at_most,        // figure ≤ bound, in the figure's unit
        equals,         // figure == bound
    };
    Kind kind = Kind::ratio_at_most;
    double bound = 0;
};

struct FigureRow {
    std::string figure;
    std::optional<Measure> measured;  // empty when it could not be measured here
    std::string floor;                // what it is set beside; empty for none
    std::optional<Measure> floor_measured;
    std::vector<Goal> goals;
    std::string note;  // why a figure is missing, or what it counts
};

struct Section {
    std::string title;
    std::vector<FigureRow> rows;
};

// Times in nanoseconds per iteration of the Google Benchmark runs, by benchmark name.
using Timings = std::map<std::string, double>;

// A row from two benchmarks of the same run.
FigureRow timed_row(const Timings& timings, const std::string& figure, const std::string& name,
                    const std::string& floor, const std::string& floor_name,
                    std::vector<Goal> goals = {});

// Aligned plain text, 100 columns at most, with the line that explains its words under it.
std::string format_table(const std::vector<Section>& sections);
// "15 cores, 24 GiB memory, no GPU render node".
std::string machine_description();

double median(std::vector<double> values);

}  // namespace wirebox::bench
