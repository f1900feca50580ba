// The drawing operations through their published names, each beside the memory writes it
// cannot do without.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wirebox::bench {

struct LineCase {
    std::string name;  // the benchmark is line_<name>, its floor line_<name>_floor
    std::string what;
    int16_t x1, y1, x2, y2;
};

const std::vector<LineCase>& line_cases();
// The pixels the line lights in the drawing area.
int lit_pixels(const LineCase& line);
// Registers the line, clearviewport and floodfill benchmarks and their floors.
void register_drawing_benchmarks();

}  // namespace wirebox::bench
