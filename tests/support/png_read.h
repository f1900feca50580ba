// Reads back the PNG files the platform writes.
#pragma once

#include <string>
#include <vector>

#include "pixels/page.h"

namespace wirebox::test {

struct PngImage {
    bool ok = false;
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int palette_size = 0;
    uint32_t palette[256] = {};
    Page pixels{};                 // indices, when the image is 640 x 350 and 8-bit indexed
    std::vector<uint8_t> indexed;  // indices at any size, when it is 8-bit indexed
    bool has_phys = false;
    unsigned phys_x = 0, phys_y = 0;
};

PngImage read_png(const std::string& path);

}  // namespace wirebox::test
