// Reads back the GIF recordings the platform writes (giflib's DGifSlurp), and compares pictures
// for people with the screen they stand for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/page.h"

namespace wirebox::test {

struct GifFrame {
    std::vector<uint8_t> picture;  // the whole picture once this frame is drawn, indices
    int delay_cs = 0;
    int left = 0, top = 0, width = 0, height = 0;  // the rectangle the frame itself holds
    int disposal = 0;
};

struct GifMovie {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int aspect_byte = 0;
    int palette_size = 0;  // of the global palette
    uint32_t palette[256] = {};
    bool has_local_palettes = false;
    std::vector<GifFrame> frames;
};

GifMovie read_gif(const std::string& path);

// Empty when `pixels` (`width` x `height`) is `shown` itself (640 x 350) or its 4:3 enlargement
// (1400 x 1050: rows 3 times, output column x from screen column (16x + 15) / 35); else where it
// first differs.
std::string people_picture_mismatch(const Page& shown, const uint8_t* pixels, int width,
                                    int height);

}  // namespace wirebox::test
