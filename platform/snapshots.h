// WIREBOX_SNAPSHOTS=DIR: a numbered PNG of the shown screen at every key wait and at closegraph.
#pragma once

#include <string>

#include "page.h"

namespace wirebox {

class Snapshots {
  public:
    // Reads WIREBOX_SNAPSHOTS and makes the directory when missing. Problems are told on standard
    // error once; the program then goes on without snapshots.
    void start();
    void take(const Page& composed);
    bool active() const { return dir_fd_ >= 0; }
    void stop();
    ~Snapshots() { stop(); }

  private:
    void give_up(const std::string& why);

    int dir_fd_ = -1;
    int count_ = 0;
    std::string dir_;
};

}  // namespace wirebox
