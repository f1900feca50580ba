/*
 * Turns measured figures into an aligned text table and judges each against its goals.
 * format_table goes over the rows twice: first it makes the text of every cell and finds the
 * widest in each column, then it pads and joins them. A missing measurement travels as an empty
 * optional, so it ends up as a dash, an empty ratio or "no figure" and not as a made-up number.
 */
#include "figure_table.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace wirebox::bench {
namespace {

// The header, the cells and the widths share this count; a new column also needs a look at the
// list of right-aligned columns in format_table.
constexpr size_t column_count = 6;
using Cells = std::array<std::string, column_count>;

std::string format_measure(const Measure& m) {
    char text[64];
    if (m.unit == "ns") {
        const double v = m.value;
        if (v >= 1e9) {
            std::snprintf(text, sizeof text, "%.2f s", v / 1e9);
        } else if (v >= 1e8) {
            std::snprintf(text, sizeof text, "%.0f ms", v / 1e6);
        } else if (v >= 1e6) {
            std::snprintf(text, sizeof text, "%.3g ms", v / 1e6);
        } else if (v >= 1e3) {
            std::snprintf(text, sizeof text, "%.3g µs", v / 1e3);
        } else {
            std::snprintf(text, sizeof text, "%.3g ns", v);
        }
    } else if (m.unit == "KiB") {
        std::snprintf(text, sizeof text, "%.1f MiB", m.value / 1024);
    } else if (m.unit == "KB") {
        std::snprintf(text, sizeof text, "%.1f KB", m.value);
    } else if (m.unit.empty()) {
        std::snprintf(text, sizeof text, "%.0f", m.value);
    } else {
        std::snprintf(text, sizeof text, "%.0f %s", m.value, m.unit.c_str());
    }
    return text;
}

// Ratio bounds are bare factors, such as "≤1.5×". The others are in the figure's unit and go
// through format_measure, so a bound of 2e6 ns under "below" reads "<2 ms".
std::string format_bound(const Goal& goal, const std::string& unit) {
    char text[32];
    switch (goal.kind) {
        case Goal::Kind::ratio_at_most:
            std::snprintf(text, sizeof text, "≤%g×", goal.bound);
            return text;
        case Goal::Kind::ratio_below:
            std::snprintf(text, sizeof text, "<%g×", goal.bound);
            return text;
        case Goal::Kind::below:
            return std::string(1, '<').append(format_measure(Measure{goal.bound, unit}));
        case Goal::Kind::at_most:
            return std::string("≤").append(format_measure(Measure{goal.bound, unit}));
        case Goal::Kind::equals:
            return std::string(unit.empty() ? "" : "=")
                .append(format_measure(Measure{goal.bound, unit}));
    }
    return {};
}

// Met, missed, or not known (nothing measured to judge by).
std::optional<bool> goal_met(const Goal& goal, const FigureRow& row, std::optional<double> ratio) {
    // Without a figure even the goals that need no floor stay unknown.
    if (!row.measured) {
        return std::nullopt;
    }
    switch (goal.kind) {
        case Goal::Kind::ratio_at_most:
            return ratio ? std::optional(*ratio <= goal.bound) : std::nullopt;
        case Goal::Kind::ratio_below:
            return ratio ? std::optional(*ratio < goal.bound) : std::nullopt;
        case Goal::Kind::below:
            return row.measured->value < goal.bound;
        case Goal::Kind::at_most:
            return row.measured->value <= goal.bound;
        case Goal::Kind::equals:
            // An exact comparison of doubles, which suits whole counts.
            return row.measured->value == goal.bound;
    }
    return std::nullopt;
}

std::string goal_text(const FigureRow& row, std::optional<double> ratio) {
    if (row.goals.empty()) {
        return "";
    }
    std::string text;
    // Starts as met. One missed goal turns it to not met, and one unknown goal empties it for
    // good, so unknown outweighs missed. A ratio of 1.2 and a figure of 3e6 ns against "≤1.5×" and
    // "<2 ms" give "≤1.5×,<2 ms not met".
    std::optional<bool> all = true;
    const std::string unit = row.measured ? row.measured->unit : "";
    for (const Goal& goal : row.goals) {
        if (!text.empty()) {
            text += ',';
        }
        text += format_bound(goal, unit);
        const std::optional<bool> met = goal_met(goal, row, ratio);
        if (!met) {
            all.reset();
        } else if (all && !*met) {
            all = false;
        }
    }
    return text + (all ? (*all ? " met" : " not met") : " no figure");
}

// Columns on a terminal: UTF-8 continuation bytes take none.
size_t display_width(const std::string& text) {
    // Counts the bytes that begin a character: "≤1.5×" has 8 bytes and 5 columns. This holds for
    // characters one column wide, as the signs used here are.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string pad(const std::string& text, size_t width, bool right) {
    // The min keeps the unsigned subtraction from wrapping round when the text is wider than the
    // column.
    const std::string fill(width - std::min(width, display_width(text)), ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

// Takes a copy because it sorts. 4, 1, 3 give 3; 4, 1, 3, 2 give 2.5, the mean of the middle two.
double median(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

FigureRow timed_row(const Timings& timings, const std::string& figure, const std::string& name,
                    const std::string& floor, const std::string& floor_name,
                    std::vector<Goal> goals) {
    FigureRow row;
    row.figure = figure;
    row.floor = floor;
    row.goals = std::move(goals);
    // A benchmark that is not among the timings leaves its measure empty, and the row is still
    // shown.
    if (const auto it = timings.find(name); it != timings.end()) {
        row.measured = Measure{it->second, "ns"};
    }
    if (const auto it = timings.find(floor_name); it != timings.end()) {
        row.floor_measured = Measure{it->second, "ns"};
    }
    return row;
}

std::string format_table(const std::vector<Section>& sections) {
    const Cells header = {"figure", "measured", "floor or anchor", "its figure", "ratio", "goal"};
    // Holds pointers into the caller's sections, which outlive this call.
    std::vector<std::pair<const Section*, std::vector<std::pair<Cells, std::string>>>> lines;
    std::array<size_t, column_count> widths{};
    for (size_t c = 0; c < column_count; ++c) {
        widths[c] = display_width(header[c]);
    }
    for (const Section& section : sections) {
        // This reference is good only until the next emplace_back, so it is not kept beyond its
        // section.
        auto& rows = lines.emplace_back(&section, std::vector<std::pair<Cells, std::string>>{});
        for (const FigureRow& row : section.rows) {
            // A floor of zero gives no ratio, which avoids dividing by it.
            const bool both = row.measured && row.floor_measured && row.floor_measured->value > 0;
            const std::optional<double> ratio =
                both ? std::optional(row.measured->value / row.floor_measured->value)
                     : std::nullopt;
            char ratio_text[32] = "";
            if (ratio) {
                // Two decimals below 10 and one from there on: 3.14159 gives "3.14×" and 12.34
                // gives "12.3×".
                std::snprintf(ratio_text, sizeof ratio_text, *ratio < 10 ? "%.2f×" : "%.1f×",
                              *ratio);
            }
            Cells cells = {
                row.figure, row.measured ? format_measure(*row.measured) : "—",
                row.floor,  row.floor_measured ? format_measure(*row.floor_measured) : "",
                ratio_text, goal_text(row, ratio)};
            for (size_t c = 0; c < column_count; ++c) {
                widths[c] = std::max(widths[c], display_width(cells[c]));
            }
            rows.second.emplace_back(cells, row.note);
        }
    }
    // Uses the final widths, so it may run only after every row has been measured.
    const auto format_line = [&](const Cells& cells) {
        std::string line;
        for (size_t c = 0; c < column_count; ++c) {
            const bool right = c == 1 || c == 3 || c == 4;
            line += (c == 0 ? "" : "  ") + pad(cells[c], widths[c], right);
        }
        // Cuts the padding of empty cells at the end, as in a row without goals.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        return line + "\n";
    };
    std::ostringstream out;
    out << format_line(header);
    for (const auto& [section, rows] : lines) {
        out << "\n" << section->title << "\n";
        for (const auto& [cells, note] : rows) {
            out << format_line(cells);
            // Notes stand on a line of their own and do not widen any column.
            if (!note.empty()) {
                out << "    (" << note << ")\n";
            }
        }
    }
    out << "\nfloor: least work on the same bytes; anchor: other program, same job; ratio: "
           "figure/it; "
           "goal: bound\n";
    return out.str();
}

std::string machine_description() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // Converted before multiplying, so the product is formed in floating point. 25e9 bytes come
    // out as 23 GiB.
    const double bytes =
        static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    // A GPU shows as a render node; without one, SDL draws through Mesa's software OpenGL.
    bool gpu = false;
    std::error_code error;
    // With the error code, a missing directory gives an empty loop instead of an exception, and so
    // no GPU.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        gpu = gpu || entry.path().filename().string().starts_with("renderD");
    }
    char text[128];
    std::snprintf(text, sizeof text, "%ld cores, %.0f GiB memory, %s", cores,
                  std::round(bytes / (1024.0 * 1024 * 1024)),
                  gpu ? "a GPU render node" : "no GPU render node");
    return text;
}

}  // namespace wirebox::bench
