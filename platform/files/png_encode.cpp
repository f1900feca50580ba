#include "files/png_encode.h"

#include <png.h>

#include <array>

#include "pixels/palette_pixels.h"

namespace wirebox {
namespace {

// Encoding into memory keeps the encoder's failures apart from the disk's, whose errno a
// stdio stream under libpng would lose.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

}  // namespace

bool encode_png(PngPixels composed, const PngOptions& options, std::vector<uint8_t>& out) {
    // Two indices to a byte, the left one high, packed here: libpng's packing is a transform
    // some builds leave out. Made before libpng's error handling, whose jump skips destructors.
    std::vector<uint8_t> row(static_cast<size_t>(composed.width + 1) / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    if (options.rows_repeat) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(composed.width),
                 static_cast<png_uint_32>(composed.height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[16];
    const std::array<PixelBytes, 16> rgb = palette_pixels(ChannelOrder::rgb);
    for (int i = 0; i < 16; ++i) {
        colors[i] = png_color{rgb[i][0], rgb[i][1], rgb[i][2]};
    }
    png_set_PLTE(png, info, colors, 16);
    if (options.four_by_three_aspect) {
        png_set_pHYs(png, info, 48, 35, PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(png, info);
    for (int y = 0; y < composed.height; ++y) {
        const uint8_t* in = composed.pixels + static_cast<size_t>(y) * composed.width;
        for (int x = 0; x < composed.width; ++x) {
            const uint8_t index = in[x] & 0x0F;
            row[x / 2] = x % 2 == 0 ? static_cast<uint8_t>(index << 4)
                                    : static_cast<uint8_t>(row[x / 2] | index);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace wirebox
