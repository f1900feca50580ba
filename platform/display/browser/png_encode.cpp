// PNG files without a compressor of their own: the picture data go into stored deflate blocks,
// a valid file that the page compresses with the browser's own deflate before anyone gets it
// (display.js), so that no zlib is downloaded with every program.
#include "files/png_encode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "pixels/palette_pixels.h"

namespace wirebox {
namespace {

constexpr size_t largest_stored_block = 65535;

uint32_t crc32(const uint8_t* bytes, size_t count, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// The rows, each behind filter byte 0, as a zlib stream of stored blocks.
std::vector<uint8_t> stored_zlib(PngPixels composed) {
    // Two indices to a byte, the left one high.
    const size_t row = (static_cast<size_t>(composed.width) + 1) / 2 + 1;
    std::vector<uint8_t> raw(row * static_cast<size_t>(composed.height), 0);
    for (int y = 0; y < composed.height; ++y) {
        const uint8_t* from = composed.pixels + static_cast<size_t>(y) * composed.width;
        uint8_t* to = raw.data() + static_cast<size_t>(y) * row + 1;
        for (int x = 0; x < composed.width; ++x) {
            to[x / 2] |= static_cast<uint8_t>((from[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
        }
    }
    std::vector<uint8_t> out{0x78, 0x01};
    uint32_t a = 1;
    uint32_t b = 0;
    for (size_t at = 0; at < raw.size() || at == 0; at += largest_stored_block) {
        const size_t count = std::min(largest_stored_block, raw.size() - at);
        const bool last = at + count == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(count));
        out.push_back(static_cast<uint8_t>(count >> 8));
        out.push_back(static_cast<uint8_t>(~count));
        out.push_back(static_cast<uint8_t>(~count >> 8));
        for (size_t i = at; i < at + count; ++i) {
            a = (a + raw[i]) % 65521;
            b = (b + a) % 65521;
        }
        out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                   raw.begin() + static_cast<ptrdiff_t>(at + count));
        if (last) {
            break;
        }
    }
    put32(out, (b << 16) | a);
    return out;
}

}  // namespace

bool encode_png(PngPixels composed, const PngOptions& options, std::vector<uint8_t>& out) {
    out.insert(out.end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(composed.width));
    put32(header, static_cast<uint32_t>(composed.height));
    // 4-bit indices, palette, deflate, adaptive filters, no interlace.
    header.insert(header.end(), {4, 3, 0, 0, 0});
    put_chunk(out, "IHDR", header);
    std::vector<uint8_t> palette;
    for (const PixelBytes& colour : palette_pixels(ChannelOrder::rgb)) {
        palette.insert(palette.end(), colour.begin(), colour.begin() + 3);
    }
    put_chunk(out, "PLTE", palette);
    if (options.four_by_three_aspect) {
        // 48 pixels across for every 35 down, in no unit: a pixel 480/350 as tall as wide.
        std::vector<uint8_t> aspect;
        put32(aspect, 48);
        put32(aspect, 35);
        aspect.push_back(0);
        put_chunk(out, "pHYs", aspect);
    }
    put_chunk(out, "IDAT", stored_zlib(composed));
    put_chunk(out, "IEND", {});
    return true;
}

}  // namespace wirebox
