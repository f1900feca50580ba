// make_screenshot PICTURE OUT: a 640 x 350 picture of the screen as the 1400 x 1050 picture for
// people the window saves, for software centres, which show the raw picture squashed (they
// ignore its pixel aspect). Indexed, with the colours the picture holds.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "draw/enlarged_picture.h"

namespace {

bool fail(const char* path, const png_image& image) {
    std::fprintf(stderr, "make_screenshot: %s: %s\n", path, image.message);
    return false;
}

bool read_rgb(const char* path, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        return fail(path, image);
    }
    // write_enlarged() walks rgb by the fixed screen size, so a smaller picture would be read past
    // its end and a larger one cut at the wrong places.
    if (image.width != wirebox::screen_width_px || image.height != wirebox::screen_height_px) {
        std::fprintf(stderr, "make_screenshot: %s is %ux%u, not a 640x350 picture of the screen\n",
                     path, image.width, image.height);
        // Left between begin and finish, so what libpng holds for the read is released here;
        // png_image_finish_read does that itself.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    // The size depends on the format set just before: 640 x 350 x 3 bytes, 672000.
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || fail(path, image);
}

bool write_enlarged(const std::vector<uint8_t>& rgb, const char* path) {
    using namespace wirebox;
    // The screen's picture has 16 colours at most; each gets the index of its first appearance.
    std::vector<uint8_t> colormap;
    std::vector<uint8_t> indices(static_cast<size_t>(screen_width_px) * screen_height_px);
    for (size_t i = 0; i < indices.size(); ++i) {
        size_t entry = 0;
        // A linear search through the colours found so far; when none matches, entry ends at their
        // number, which is the index the new colour gets.
        while (entry * 3 < colormap.size() &&
               !(colormap[entry * 3] == rgb[i * 3] && colormap[entry * 3 + 1] == rgb[i * 3 + 1] &&
                 colormap[entry * 3 + 2] == rgb[i * 3 + 2])) {
            ++entry;
        }
        if (entry * 3 == colormap.size()) {
            // Entries 0 to 255 fit the byte an index is stored in; a 257th colour would wrap to 0.
            if (entry == 256) {
                std::fprintf(stderr, "make_screenshot: more than 256 colours\n");
                return false;
            }
            colormap.insert(colormap.end(), &rgb[i * 3], &rgb[i * 3] + 3);
        }
        indices[i] = static_cast<uint8_t>(entry);
    }

    const auto& starts = enlarged_column_starts();
    std::vector<uint8_t> out(static_cast<size_t>(enlarged_width_px) * enlarged_height_px);
    for (int y = 0; y < enlarged_height_px; ++y) {
        // Rows repeat whole: 1050 from 350 makes three of each, so y 0 to 2 read screen row 0 and
        // y 1049 reads row 349.
        const uint8_t* row =
            &indices[static_cast<size_t>(y / enlarged_row_repeat) * screen_width_px];
        uint8_t* target = &out[static_cast<size_t>(y) * enlarged_width_px];
        for (int x = 0; x < screen_width_px; ++x) {
            // 1400 columns from 640 is 2.1875 each, so the widths differ and come from the table,
            // which needs one entry past the last screen column to close it.
            for (int column = starts[x]; column < starts[x + 1]; ++column) {
                target[column] = row[x];
            }
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = enlarged_width_px;
    image.height = enlarged_height_px;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    return png_image_write_to_file(&image, path, 0, out.data(), 0, colormap.data()) ||
           fail(path, image);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_screenshot PICTURE OUT\n");
        return 2;
    }
    std::vector<uint8_t> rgb;
    if (!read_rgb(argv[1], rgb) || !write_enlarged(rgb, argv[2])) {
        return 1;
    }
    return 0;
}
