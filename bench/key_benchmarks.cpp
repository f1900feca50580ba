// One key handled by a whole program, headless: from the code read to the next picture ready.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench_session.h"
#include "boxmove.h"
#include "cuberot.h"
#include "page.h"

namespace wirebox::bench {
namespace {

// Right and Left as their second codes: the box goes to and fro, so every picture is alike.
void boxmove_key(benchmark::State& state) {
    run_program_on_keys(state, boxmove, {'M', 'K'});
}
BENCHMARK(boxmove_key);

// Moves right and left for the same reason; a turn costs a few multiplications more.
void cuberot_key(benchmark::State& state) {
    run_program_on_keys(state, cuberot, {'s', 'a'});
}
BENCHMARK(cuberot_key);

// The least any new picture costs: every byte of the 540 x 250 drawing area written once.
void memset_viewport(benchmark::State& state) {
    auto page = std::make_unique<Page>();
    uint8_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(page->data());
        std::memset(page->data() + 50 * screen_width_px, value++, 540 * 250);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memset_viewport);

}  // namespace
}  // namespace wirebox::bench
