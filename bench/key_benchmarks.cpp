// One key handled by a whole program in this process: from the code read to the next picture
// composed.
#include <benchmark/benchmark.h>

#include "bench_session.h"
#include "boxmove.h"
#include "cuberot.h"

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

}  // namespace
}  // namespace wirebox::bench
