// The page at the pixel size of the terminal's image, made of whole pixels only so that no colour
// is mixed and a one-pixel line stays one colour.
#pragma once

#include "draw/enlarged_picture.h"
#include "pixels/page.h"

namespace wirebox {

// At least the page's size each way, a pixel becomes a block of n or n + 1 pixels across (and
// down), the larger blocks spread evenly. Smaller, it is shrunk as the dot picture is: an image
// pixel is lit where any page pixel of its share is, in the brightest of their colours.
void scale_page(const Page& shown, int width, int height, IndexedPicture& out);

}  // namespace wirebox
