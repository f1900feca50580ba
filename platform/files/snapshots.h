// WIREBOX_SNAPSHOTS=DIR: a numbered PNG of the shown screen at every key wait and at closegraph.
//
// The directory holds one run: once the first snapshot is whole, the other numbered pictures of an
// earlier run (and partial files left by a killed one) are removed, so they never mix, and a run
// that ends before its first picture leaves the earlier run as it was. The directory is held with
// an advisory lock while the run writes it, so that two runs cannot mix there either.
#pragma once

#include <string>
#include <string_view>

#include "pixels/page.h"

namespace wirebox {

// `00000001.png`, `00000002.png`, …: eight digits, so that the names of any run sort in order.
std::string snapshot_name(int number);
inline constexpr int most_snapshots = 99'999'999;
// Four or more digits and `.png`: the names of this and of earlier versions, which numbered from
// `0001.png`.
bool is_snapshot_name(std::string_view name);

class Snapshots {
  public:
    // Into `dir` (WIREBOX_SNAPSHOTS; empty: none): makes the directory when missing and locks
    // it. A directory another run holds gives the line that refuses the setting. Other problems
    // are told on standard error once; the program then goes on without snapshots.
    std::string start(const std::string& dir);
    void take(const Page& composed);
    bool active() const { return dir_fd_ >= 0; }
    void stop();
    ~Snapshots() { stop(); }

  private:
    bool remove_earlier_run(const std::string& kept, std::string& why);
    void give_up(const std::string& why);

    int dir_fd_ = -1;
    int count_ = 0;
    std::string dir_;
};

}  // namespace wirebox
