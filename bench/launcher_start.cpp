#include "launcher_start.h"

#include <string>
#include <vector>

#include "child_process.h"

namespace wirebox::bench {
namespace {

constexpr int runs = 31;

const std::string source_dir = WIREBOX_SOURCE_DIR;
const std::string run_dir = source_dir + "/build-run";
// Space is boxmove's end key: the run ends by itself, at its first key wait.
const std::string keys = " ";
const Environment headless = {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", ""}};

}  // namespace

FigureRow launcher_start_row() {
    FigureRow row{"./wirebox boxmove, nothing to rebuild",
                  std::nullopt,
                  "ninja + boxmove",
                  std::nullopt,
                  {{Goal::Kind::ratio_at_most, 1.5}},
                  ""};
    // The first call builds build-run/ when it is missing or out of date.
    const std::string launcher = source_dir + "/wirebox";
    if (const ProcessResult first = run_child(launcher, keys, headless, ChildOutput::discard,
                                              ChildInput::pipe, {"boxmove"});
        first.status != 0) {
        row.note = "./wirebox boxmove failed (status " + std::to_string(first.status) + ")";
        return row;
    }
    // In turn, so that a machine that slows down or speeds up weighs on both alike.
    std::vector<double> launched;
    std::vector<double> by_hand;
    for (int i = 0; i < runs; ++i) {
        launched.push_back(
            run_child(launcher, keys, headless, ChildOutput::discard, ChildInput::pipe, {"boxmove"})
                .wall_ns);
        const ProcessResult ninja = run_child(WIREBOX_NINJA, "", {}, ChildOutput::discard,
                                              ChildInput::pipe, {"-C", run_dir});
        const ProcessResult program = run_child(run_dir + "/bin/boxmove", keys, headless);
        if (ninja.status != 0 || program.status != 0) {
            row.note = "ninja or boxmove failed in build-run/";
            return row;
        }
        by_hand.push_back(ninja.wall_ns + program.wall_ns);
    }
    row.measured = Measure{median(launched), "ns"};
    row.floor_measured = Measure{median(by_hand), "ns"};
    return row;
}

}  // namespace wirebox::bench
