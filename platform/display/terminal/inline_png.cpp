#include "display/terminal/inline_png.h"

#include <glib.h>
#include <png.h>

#include <algorithm>
#include <array>

#include "draw/palette_pixels.h"

namespace wirebox {
namespace {

// The graphics protocol takes the payload in pieces of at most this many base64 bytes.
constexpr size_t kitty_chunk = 4096;

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

std::string base64(const std::vector<uint8_t>& bytes) {
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

// Apart from indexed_png so that nothing of its own lives across libpng's longjmp.
bool encode(const IndexedPicture& image, std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // An enlarged picture repeats its rows: filtered against the row above they are all zeros.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_color colors[16];
    const std::array<PixelBytes, 16> rgb = palette_pixels(ChannelOrder::rgb);
    for (int i = 0; i < 16; ++i) {
        colors[i] = png_color{rgb[i][0], rgb[i][1], rgb[i][2]};
    }
    png_set_PLTE(png, info, colors, 16);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        std::fill(packed.begin(), packed.end(), 0);
        for (int x = 0; x < image.width; ++x) {
            packed[static_cast<size_t>(x) / 2] |=
                static_cast<uint8_t>((row[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
        }
        png_write_row(png, packed.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> indexed_png(const IndexedPicture& image) {
    std::vector<uint8_t> packed((static_cast<size_t>(image.width) + 1) / 2);
    std::vector<uint8_t> out;
    if (!encode(image, packed, out)) {
        out.clear();
    }
    return out;
}

void append_kitty_image(std::string& out, const std::vector<uint8_t>& png) {
    const std::string payload = base64(png);
    for (size_t at = 0; at < payload.size() || at == 0; at += kitty_chunk) {
        const size_t n = std::min(kitty_chunk, payload.size() - at);
        const bool last = at + n >= payload.size();
        out += at == 0 ? "\x1b_Ga=T,f=100,q=2,C=1," : "\x1b_G";
        out += last ? "m=0;" : "m=1;";
        out.append(payload, at, n);
        out += "\x1b\\";
        if (last) {
            break;
        }
    }
}

void append_kitty_clear(std::string& out) {
    out += "\x1b_Ga=d,q=2\x1b\\";
}

void append_iterm2_image(std::string& out, const std::vector<uint8_t>& png, int width, int height) {
    out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(width) + "px;height=" + std::to_string(height) +
           "px;preserveAspectRatio=0:" + base64(png) + "\a";
}

}  // namespace wirebox
