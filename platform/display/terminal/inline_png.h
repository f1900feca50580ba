// Images for the terminals that take a whole PNG file: kitty's graphics protocol and iTerm2's
// inline files. The PNG is indexed with the palette, four bits a pixel, so it is exact and small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/enlarged_picture.h"

namespace wirebox {

// Empty when libpng fails.
std::vector<uint8_t> indexed_png(const IndexedPicture& image);

// At the cursor, one image pixel to one screen pixel, the cursor left where it was. Replies are
// turned off: they would arrive as keys.
void append_kitty_image(std::string& out, const std::vector<uint8_t>& png);
// Removes every image placed before.
void append_kitty_clear(std::string& out);

// At the cursor, stretched to exactly `width` x `height` screen pixels.
void append_iterm2_image(std::string& out, const std::vector<uint8_t>& png, int width, int height);

}  // namespace wirebox
