/*
 * Decodes a PNG with libpng in two stages. The size, format, palette and pixel density are
 * recorded first; rows are read only for palette images of 4 or 8 bits. The result separates the
 * two uses: the index vector is filled at any size, while the fixed page and the ok flag need
 * exactly the screen's size.
 */
#include "support/png_read.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace wirebox::test {

PngImage read_png(const std::string& path) {
    PngImage image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back to this point, so an error in a call below ends
    // in this branch, which frees libpng's structures and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        image.ok = false;
        return image;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.bit_depth = png_get_bit_depth(png, info);
    image.color_type = png_get_color_type(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count)) {
        image.palette_size = count;
        for (int i = 0; i < count; ++i) {
            // Packed as 0xRRGGBB: red 0x55, green 0xFF and blue 0xFF give 0x55FFFF.
            image.palette[i] = (colors[i].red << 16) | (colors[i].green << 8) | colors[i].blue;
        }
    }
    png_uint_32 px = 0, py = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &px, &py, &unit)) {
        image.has_phys = true;
        image.phys_x = px;
        image.phys_y = py;
    }
    const bool indexed = (image.bit_depth == 8 || image.bit_depth == 4) &&
                         image.color_type == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        png_set_packing(png);  // one index a byte, whatever the file's depth
        // Puts the unpacking into effect; it has to come before the first row is read, since each
        // row below is given exactly width bytes.
        png_read_update_info(png, info);
        image.indexed.resize(static_cast<size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y) {
            png_read_row(png, &image.indexed[static_cast<size_t>(y) * image.width], nullptr);
        }
        png_read_end(png, nullptr);
        // A 1400 x 1050 picture therefore comes back with its indices but with ok false.
        if (image.width == screen_width_px && image.height == screen_height_px) {
            std::copy(image.indexed.begin(), image.indexed.end(), image.pixels.begin());
            image.ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

}  // namespace wirebox::test
