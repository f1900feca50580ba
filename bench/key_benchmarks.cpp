// One key handled by a whole program in this process: from the code read to the next picture
// composed.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_session.h"
#include "boxmove.h"
#include "cuberot.h"
#include "pixels/page.h"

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

// The least a key with a new picture costs: its code read from a file, the 250 rows of the
// viewport written, and the page copied into the picture handed to the display.
void key_floor(benchmark::State& state) {
    auto page = std::make_unique<Page>();
    auto composed = std::make_unique<Page>();
    const int fd = memfd_create("keys", MFD_CLOEXEC);
    const std::vector<uint8_t> keys(4096, 'M');
    if (fd < 0 || write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        state.SkipWithError("no file for the keys");
        return;
    }
    lseek(fd, 0, SEEK_SET);
    for (auto _ : state) {
        uint8_t code = 0;
        while (read(fd, &code, 1) != 1) {
            lseek(fd, 0, SEEK_SET);
        }
        for (int row = 0; row < 250; ++row) {
            std::memset(&pixel(*page, 50, 50 + row), code, 540);
        }
        std::memcpy(composed->data(), page->data(), page->size());
        benchmark::DoNotOptimize(composed->data());
        benchmark::ClobberMemory();
    }
    close(fd);
}
BENCHMARK(key_floor);

}  // namespace
}  // namespace wirebox::bench
