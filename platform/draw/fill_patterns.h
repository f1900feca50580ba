// The predefined fill patterns: 8 x 8 bitmaps of fill colour over colour 0.
#pragma once

#include <cstdint>

namespace wirebox {

inline constexpr int16_t last_fill_pattern = 3;

struct FillStyle {
    int16_t pattern = 1;  // solid
    uint8_t color = 15;
};

// The colour `style` gives screen pixel (x, y). Patterns are anchored to the screen, not to the
// region being filled, so neighbouring fills in the same pattern line up.
uint8_t pattern_color(const FillStyle& style, int x, int y);

}  // namespace wirebox
