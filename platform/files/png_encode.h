// A picture as the bytes of a PNG file, in memory: libpng and zlib natively; in the browser the
// page's own (display/browser/png_encode.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "files/png_file.h"

namespace wirebox {

// Appends the file to `out`: 4-bit indexed with the 16-colour palette, and pHYs when asked.
// False when the encoder fails.
bool encode_png(PngPixels composed, const PngOptions& options, std::vector<uint8_t>& out);

}  // namespace wirebox
