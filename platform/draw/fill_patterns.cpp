#include "draw/fill_patterns.h"

#include <array>
#include <cstddef>

namespace wirebox {
namespace {

// One byte a row, most significant bit leftmost; a set bit takes the fill colour.
constexpr std::array<std::array<uint8_t, 8>, last_fill_pattern + 1> patterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty: background only
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal lines
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // thin lines rising to the right
}};

}  // namespace

uint8_t pattern_color(const FillStyle& style, int x, int y) {
    // The graphics layer admits only the patterns above; anything else paints solid rather than
    // read past the table.
    if (style.pattern < 0 || style.pattern > last_fill_pattern) {
        return style.color;
    }
    const uint8_t row = patterns[static_cast<size_t>(style.pattern)][y & 7];
    return (row & (0x80 >> (x & 7))) ? style.color : 0;
}

}  // namespace wirebox
