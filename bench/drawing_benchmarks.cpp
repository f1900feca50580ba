#include "drawing_benchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "bench_session.h"
#include "draw/raster.h"
#include "graphics.h"
#include "pixels/page.h"

namespace wirebox::bench {
namespace {

constexpr ClipRect drawing_area{50, 50, 589, 299};

// A memset of `rows` rows of `width` bytes from (`x`, `y`), the way a filled rectangle lies in a
// page.
void memset_rows(benchmark::State& state, int x, int y, int width, int rows) {
    auto page = std::make_unique<Page>();
    uint8_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(page->data());
        for (int row = 0; row < rows; ++row) {
            std::memset(&pixel(*page, x, y + row), value, static_cast<size_t>(width));
        }
        ++value;
        benchmark::ClobberMemory();
    }
}

// Where in the page the line's pixels are.
std::vector<uint32_t> lit_offsets(const LineCase& c) {
    auto page = std::make_unique<Page>();
    draw_line(*page, drawing_area, 50 + c.x1, 50 + c.y1, 50 + c.x2, 50 + c.y2, 1);
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < page->size(); ++i) {
        if ((*page)[i] == 1) {
            offsets.push_back(static_cast<uint32_t>(i));
        }
    }
    return offsets;
}

// One store to each pixel the line lights, and nothing else.
void store_lit_pixels(benchmark::State& state, const std::vector<uint32_t>& offsets) {
    auto page = std::make_unique<Page>();
    uint8_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(page->data());
        for (const uint32_t offset : offsets) {
            (*page)[offset] = value;
        }
        ++value;
        benchmark::ClobberMemory();
    }
}

void draw_one_line(benchmark::State& state, const LineCase& c) {
    OpenGraphics graphics;
    setcolor(12);
    for (auto _ : state) {
        line(c.x1, c.y1, c.x2, c.y2);
        benchmark::ClobberMemory();
    }
}

// A page whose content the screen model cannot vouch for (text was drawn), so every byte of the
// area is written; a page holding only lines is cleared by undrawing them, as the key figures show.
void clear_viewport(benchmark::State& state) {
    OpenGraphics graphics;
    for (auto _ : state) {
        outtextxy(0, 0, "");
        clearviewport();
        benchmark::ClobberMemory();
    }
}

// The first fill of boxfaces' first view, inside the front face's edges: 99 x 99 pixels.
void floodfill_front_face(benchmark::State& state) {
    OpenGraphics graphics;
    clearviewport();
    setcolor(12);
    line(170, 100, 270, 100);
    line(170, 200, 270, 200);
    line(170, 100, 170, 200);
    line(270, 100, 270, 200);
    setfillstyle(LINE_FILL, 13);
    for (auto _ : state) {
        floodfill(220, 150, 12);
        benchmark::ClobberMemory();
    }
}

// No pixel of the border colour anywhere: all 540 x 250 pixels.
void floodfill_viewport(benchmark::State& state) {
    OpenGraphics graphics;
    clearviewport();
    setfillstyle(LINE_FILL, 13);
    for (auto _ : state) {
        floodfill(270, 125, 12);
        benchmark::ClobberMemory();
    }
}

}  // namespace

const std::vector<LineCase>& line_cases() {
    static const std::vector<LineCase> cases = {
        {"short", "line, short", 10, 10, 20, 15},
        {"long", "line, corner to corner", 0, 0, 539, 249},
        {"clipped", "line, clipped from far out", -1000, -300, 1500, 600},
        {"whole_range", "line, -32768 to 32767", -32768, -32768, 32767, 32767},
        {"far_outside", "line, far outside", -32768, -32768, 32767, -1000},
    };
    return cases;
}

int lit_pixels(const LineCase& c) {
    return static_cast<int>(lit_offsets(c).size());
}

void register_drawing_benchmarks() {
    for (const LineCase& c : line_cases()) {
        benchmark::RegisterBenchmark(("line_" + c.name).c_str(),
                                     [&c](benchmark::State& s) { draw_one_line(s, c); });
        benchmark::RegisterBenchmark(
            ("line_" + c.name + "_floor").c_str(),
            [offsets = lit_offsets(c)](benchmark::State& s) { store_lit_pixels(s, offsets); });
    }
    benchmark::RegisterBenchmark("clearviewport", clear_viewport);
    benchmark::RegisterBenchmark("viewport_rows", [](benchmark::State& s) {
        memset_rows(s, drawing_area.left, drawing_area.top, 540, 250);
    });
    benchmark::RegisterBenchmark("floodfill_front_face", floodfill_front_face);
    // The face's inside: (171, 101) to (269, 199) in the area.
    benchmark::RegisterBenchmark("floodfill_front_face_floor", [](benchmark::State& s) {
        memset_rows(s, drawing_area.left + 171, drawing_area.top + 101, 99, 99);
    });
    benchmark::RegisterBenchmark("floodfill_viewport", floodfill_viewport);
}

}  // namespace wirebox::bench
