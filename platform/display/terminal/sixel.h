// Sixel images straight from an indexed picture: one colour register per palette colour, at the
// palette's own values, so nothing is quantised or dithered on the way.
#pragma once

#include <string>

#include "draw/enlarged_picture.h"

namespace wirebox {

// Rows [top, bottom) of `image` as one sixel image, to be drawn with its top-left corner at the
// cursor. Every pixel is painted, black too, so the image covers whatever was there; rows past
// `bottom` in its last band of six are left as they were.
void append_sixel(std::string& out, const IndexedPicture& image, int top, int bottom);

// A palette channel (0-255) in sixel's percent, and back as a terminal reads it.
int sixel_percent(int channel);

}  // namespace wirebox
