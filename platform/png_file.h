// Pictures of the screen as PNG files: 640 x 350, 8-bit indexed with the 16-colour palette, so
// a pixel's index is the colour shown.
#pragma once

#include <string>

#include "page.h"

namespace wirebox {

struct PngOptions {
    // Records in pHYs that a pixel is 480/350 as tall as it is wide, as on a 4:3 display.
    bool four_by_three_aspect = false;
};

// Writes `composed` (colours 0-15) to `name` inside the directory `dir_fd`. The file is created
// new: an earlier regular file of that name is replaced, anything else there (a symlink, a
// directory) is left alone and reported. Returns false with the reason in `why`.
bool write_png(int dir_fd, const std::string& name, const Page& composed, const PngOptions& options,
               std::string& why);

}  // namespace wirebox
