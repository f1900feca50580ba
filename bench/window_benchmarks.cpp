// The window's share of a picture: a page turned into the 32-bit pixels it uploads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "page.h"
#include "window_pixels.h"

namespace wirebox::bench {
namespace {

constexpr size_t pixels_per_page = size_t{screen_width_px} * screen_height_px;

// A page with every colour in it, so that no table entry is favoured.
std::unique_ptr<Page> colourful_page() {
    auto page = std::make_unique<Page>();
    for (size_t i = 0; i < page->size(); ++i) {
        (*page)[i] = static_cast<uint8_t>((i * 7 + i / screen_width_px) % 16);
    }
    return page;
}

void page_to_pixels(benchmark::State& state) {
    const auto page = colourful_page();
    std::vector<uint32_t> out(pixels_per_page);
    for (auto _ : state) {
        page_to_argb8888(*page, out.data(), screen_width_px);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(page_to_pixels);

// The floor: the same 896,000 bytes of output copied from a ready-made picture.
void memcpy_pixels(benchmark::State& state) {
    std::vector<uint32_t> from(pixels_per_page, 0xFF5555FFu);
    std::vector<uint32_t> out(pixels_per_page);
    for (auto _ : state) {
        std::memcpy(out.data(), from.data(), pixels_per_page * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memcpy_pixels);

}  // namespace
}  // namespace wirebox::bench
