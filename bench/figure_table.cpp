#include "figure_table.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace wirebox::bench {
namespace {

std::string format_measure(const Measure& m) {
    char text[64];
    if (m.unit == "ns") {
        if (m.value >= 1e6) {
            std::snprintf(text, sizeof text, "%.2f ms", m.value / 1e6);
        } else if (m.value >= 1e3) {
            std::snprintf(text, sizeof text, "%.2f µs", m.value / 1e3);
        } else {
            std::snprintf(text, sizeof text, "%.1f ns", m.value);
        }
    } else if (m.unit == "KiB") {
        std::snprintf(text, sizeof text, "%.1f MiB", m.value / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.0f %s", m.value, m.unit.c_str());
    }
    return text;
}

}  // namespace

FigureRow timed_row(const Timings& timings, const std::string& figure, const std::string& name,
                    const std::string& floor, const std::string& floor_name,
                    std::optional<double> goal_ratio) {
    FigureRow row;
    row.figure = figure;
    row.floor = floor;
    row.goal_ratio = goal_ratio;
    if (const auto it = timings.find(name); it != timings.end()) {
        row.measured = Measure{it->second, "ns"};
    }
    if (const auto it = timings.find(floor_name); it != timings.end()) {
        row.floor_measured = Measure{it->second, "ns"};
    }
    return row;
}

std::string format_table(const std::vector<FigureRow>& rows) {
    std::ostringstream out;
    out << "| figure | measured | floor | floor measured | ratio | goal |\n";
    out << "|---|---:|---|---:|---:|---|\n";
    for (const FigureRow& row : rows) {
        const bool both = row.measured && row.floor_measured && row.floor_measured->value > 0;
        const double ratio = both ? row.measured->value / row.floor_measured->value : NAN;
        std::string goal = "—";
        if (row.goal_ratio) {
            char text[32];
            std::snprintf(text, sizeof text, "≤ %g×", *row.goal_ratio);
            goal = text;
            if (both) {
                goal += ratio <= *row.goal_ratio ? ": met" : ": **missed**";
            }
        } else if (row.goal_zero) {
            goal = "0";
            if (row.measured) {
                goal += row.measured->value == 0 ? ": met" : ": **missed**";
            }
        }
        std::string measured = row.measured ? format_measure(*row.measured) : "not measured";
        if (!row.note.empty()) {
            measured += " (" + row.note + ")";
        }
        char ratio_text[32] = "—";
        if (both) {
            std::snprintf(ratio_text, sizeof ratio_text, "%.2f×", ratio);
        }
        out << "| " << row.figure << " | " << measured << " | "
            << (row.floor.empty() ? "—" : row.floor) << " | "
            << (row.floor_measured ? format_measure(*row.floor_measured) : "—") << " | "
            << ratio_text << " | " << goal << " |\n";
    }
    return out.str();
}

std::string machine_description() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const double bytes =
        static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    char text[96];
    std::snprintf(text, sizeof text, "%ld cores, %.0f GiB memory", cores,
                  std::round(bytes / (1024.0 * 1024 * 1024)));
    return text;
}

}  // namespace wirebox::bench
