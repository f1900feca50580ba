// Pictures of the screen as PNG files: indexed at 4 bits with the 16-colour palette, so a pixel's
// index is the colour shown; 640 x 350, or enlarged for people (draw/enlarged_picture.h).
//
// A picture is written under a partial name beside its final one and renamed into place, so that
// a file of the final name is always a whole picture, whenever the program is stopped. Only a
// process killed in the middle of a write leaves its partial file behind.
#pragma once

#include <string>
#include <string_view>

#include "draw/enlarged_picture.h"
#include "pixels/page.h"

namespace wirebox {

// The pixels of a picture to write: a screen page or an enlarged picture.
struct PngPixels {
    const uint8_t* pixels;
    int width;
    int height;

    PngPixels(const Page& page)  // implicit: a page is the usual picture
        : pixels(page.data()), width(screen_width_px), height(screen_height_px) {}
    PngPixels(const IndexedPicture& picture)  // and so is an enlarged one
        : pixels(picture.pixels.data()), width(picture.width), height(picture.height) {}
};

struct PngOptions {
    // Records in pHYs that a pixel is 480/350 as tall as it is wide, as on a 4:3 display.
    bool four_by_three_aspect = false;
    // Each row filtered against the one above: an enlarged picture, whose rows repeat, then
    // compresses to a few bytes a row.
    bool rows_repeat = false;
};

// Writes `composed` (colours 0-15) to `name` inside the directory `dir_fd`. An earlier regular
// file of that name is replaced; anything else there (a symlink, a directory) is left alone and
// reported. Returns false with the reason in `why`.
bool write_png(int dir_fd, const std::string& name, PngPixels composed, const PngOptions& options,
               std::string& why);

enum class NewPng { written, name_taken, failed };

// As write_png, but never replaces anything: when the name is taken, even at the last moment,
// nothing is written and the result says so.
NewPng write_new_png(int dir_fd, const std::string& name, PngPixels composed,
                     const PngOptions& options, std::string& why);

}  // namespace wirebox
