// The 16-colour palette as the pixels every consumer wants: the window's textures, the browser's
// image data, the terminal's image and PNG palettes differ only in the order of the channels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pixels/page.h"
#include "pixels/palette.h"

namespace wirebox {

// The bytes of one pixel in memory, first to last.
enum class ChannelOrder {
    rgb,   // libchafa's RGB8, PNG palettes
    bgra,  // SDL's ARGB8888 on a little-endian host
    rgba,  // the browser's ImageData
};

constexpr size_t bytes_per_pixel(ChannelOrder order) {
    return order == ChannelOrder::rgb ? 3 : 4;
}

// Each palette colour as the bytes of one pixel in `order`, opaque where there is an alpha byte;
// the bytes past bytes_per_pixel are 0.
using PixelBytes = std::array<uint8_t, 4>;
constexpr std::array<PixelBytes, 16> palette_pixels(ChannelOrder order) {
    std::array<PixelBytes, 16> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const auto red = static_cast<uint8_t>(palette_rgb[i] >> 16);
        const auto green = static_cast<uint8_t>(palette_rgb[i] >> 8);
        const auto blue = static_cast<uint8_t>(palette_rgb[i]);
        switch (order) {
            case ChannelOrder::rgb:
                out[i] = {red, green, blue, 0};
                break;
            case ChannelOrder::bgra:
                out[i] = {blue, green, red, 0xFF};
                break;
            case ChannelOrder::rgba:
                out[i] = {red, green, blue, 0xFF};
                break;
        }
    }
    return out;
}

// The same four-byte pixels as words, for code that computes on whole pixels.
inline std::array<uint32_t, 16> palette_words(ChannelOrder order) {
    std::array<uint32_t, 16> out{};
    const std::array<PixelBytes, 16> bytes = palette_pixels(order);
    for (size_t i = 0; i < out.size(); ++i) {
        std::memcpy(&out[i], bytes[i].data(), sizeof(uint32_t));
    }
    return out;
}

// Writes `page` (a stored value shows its low four bits) as pixels in `order`, with rows
// `pitch_bytes` apart in `out`. Bytes between rows are left as they are.
void page_to_pixels(const Page& page, ChannelOrder order, uint8_t* out, size_t pitch_bytes);

}  // namespace wirebox
