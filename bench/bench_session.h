// Runs the graphics operations, or a whole program, in this process on a display of our own that
// shows nothing, as a headless run does.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace wirebox::bench {

// Opens the graphics mode with the drawing area of every program; closes it when it goes.
class OpenGraphics {
  public:
    OpenGraphics();
    ~OpenGraphics();
    OpenGraphics(const OpenGraphics&) = delete;
    OpenGraphics& operator=(const OpenGraphics&) = delete;
};

// Runs `main_operation` with `keys` read from a file in a loop, one code per key wait, for as long
// as the benchmark runs: each iteration is one code read and answered up to the next key wait,
// with its picture composed.
void run_program_on_keys(benchmark::State& state, int (*main_operation)(),
                         const std::vector<uint8_t>& keys);

}  // namespace wirebox::bench
