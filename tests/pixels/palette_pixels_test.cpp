// The palette as pixels in each channel order that a consumer of pictures asks for.
#include "pixels/palette_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace wirebox {
namespace {

// One row of the table that the order loops share. `bytes` is written by hand so that
// bytes_per_pixel() is checked against it, and the page tests also use it as their stride between
// pixels.
struct OrderCase {
    ChannelOrder order;
    const char* name;
    size_t bytes;
};
constexpr OrderCase orders[] = {
    {ChannelOrder::rgb, "RGB", 3},
    {ChannelOrder::bgra, "BGRA", 4},
    {ChannelOrder::rgba, "RGBA", 4},
};

// The bytes a colour 0xRRGGBB has in `order`, spelt out apart from the code under test.
std::vector<uint8_t> expected_bytes(ChannelOrder order, uint32_t rgb) {
    // The cast keeps the low eight bits, which drops the channels above: 0xAA5500 >> 8 is 0xAA55,
    // and the cast leaves 0x55 for green.
    const auto r = static_cast<uint8_t>(rgb >> 16);
    const auto g = static_cast<uint8_t>(rgb >> 8);
    const auto b = static_cast<uint8_t>(rgb);
    switch (order) {
        case ChannelOrder::rgb:
            return {r, g, b};
        case ChannelOrder::bgra:
            return {b, g, r, 0xFF};
        case ChannelOrder::rgba:
            return {r, g, b, 0xFF};
    }
    // Reached only for a value outside the three orders; the empty result then fails the
    // comparison with a slice that has bytes.
    return {};
}

// Copies one pixel's bytes out of a buffer. Nothing checks the range, so `offset + bytes` must not
// exceed out.size().
std::vector<uint8_t> at(const std::vector<uint8_t>& out, size_t offset, size_t bytes) {
    return {out.begin() + static_cast<std::ptrdiff_t>(offset),
            out.begin() + static_cast<std::ptrdiff_t>(offset + bytes)};
}

TEST(PalettePixels, EachOrderPlacesTheChannelsOfAFewColours) {
    struct ColourCase {
        ChannelOrder order;
        uint8_t index;
        std::vector<uint8_t> bytes;
    };
    // Colour 6 is in each order because its channels AA, 55, 00 all differ: any two of them
    // swapped would show, which a grey or white could not reveal.
    const ColourCase cases[] = {
        {ChannelOrder::rgb, 1, {0x00, 0x00, 0xAA}},
        {ChannelOrder::rgb, 6, {0xAA, 0x55, 0x00}},
        {ChannelOrder::rgb, 12, {0xFF, 0x55, 0x55}},
        {ChannelOrder::bgra, 1, {0xAA, 0x00, 0x00, 0xFF}},
        {ChannelOrder::bgra, 6, {0x00, 0x55, 0xAA, 0xFF}},
        {ChannelOrder::bgra, 0, {0x00, 0x00, 0x00, 0xFF}},
        {ChannelOrder::rgba, 6, {0xAA, 0x55, 0x00, 0xFF}},
        {ChannelOrder::rgba, 9, {0x55, 0x55, 0xFF, 0xFF}},
        {ChannelOrder::rgba, 15, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const ColourCase& c : cases) {
        const PixelBytes got = palette_pixels(c.order)[c.index];
        // Compares as many bytes as the case lists, so whatever an RGB entry holds after its third
        // byte is not checked.
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + c.bytes.size()), c.bytes)
            << "colour " << int{c.index} << " in order " << static_cast<int>(c.order);
    }
}

TEST(PalettePixels, TheSixteenColoursInEveryOrder) {
    for (const OrderCase& o : orders) {
        EXPECT_EQ(bytes_per_pixel(o.order), o.bytes) << o.name;
        const auto colours = palette_pixels(o.order);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(at({colours[i].begin(), colours[i].end()}, 0, o.bytes),
                      expected_bytes(o.order, palette_rgb[i]))
                << o.name << " colour " << i;
        }
    }
    // The window computes on whole words of SDL's ARGB8888.
    const auto words = palette_words(ChannelOrder::bgra);
    for (size_t i = 0; i < 16; ++i) {
        // The bytes B, G, R, FF read as a little-endian word give 0xFFRRGGBB: colour 6 becomes
        // 0xFFAA5500.
        EXPECT_EQ(words[i], 0xFF000000u | palette_rgb[i]) << i;
    }
}

TEST(PalettePixels, APageInEveryOrderWithRowsAtThePitch) {
    Page page{};
    for (int x = 0; x < 16; ++x) {
        pixel(page, x, 0) = static_cast<uint8_t>(x);
    }
    // The last pixel of the page, so an error in the pitch, added up over 349 rows, would move it.
    pixel(page, 639, 349) = 12;
    pixel(page, 0, 1) = 0x1B;  // a stored value past 15 shows its low four bits
    for (const OrderCase& o : orders) {
        SCOPED_TRACE(o.name);
        const size_t pitch = 700 * o.bytes + 1;  // rows need not be a whole number of pixels apart
        // The 0x5A filling marks bytes that nobody wrote. Black would not do, since a gap wrongly
        // painted black could not be told from an untouched one.
        std::vector<uint8_t> out(pitch * 350, 0x5A);
        page_to_pixels(page, o.order, out.data(), pitch);
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(at(out, x * o.bytes, o.bytes), expected_bytes(o.order, palette_rgb[x])) << x;
        }
        EXPECT_EQ(at(out, 16 * o.bytes, o.bytes), expected_bytes(o.order, 0));
        // 0x1B & 0x0F is 11, whose colour is 0x55FFFF; the offset `pitch` is the start of row 1.
        EXPECT_EQ(at(out, pitch, o.bytes), expected_bytes(o.order, 0x55FFFF));
        EXPECT_EQ(at(out, 349 * pitch + 639 * o.bytes, o.bytes), expected_bytes(o.order, 0xFF5555));
        EXPECT_EQ(out[640 * o.bytes], 0x5A) << "past the row: left alone";
        EXPECT_EQ(out[349 * pitch + 640 * o.bytes], 0x5A);
    }
}

TEST(PalettePixels, EveryPixelOfAPageOfAllValues) {
    auto page = std::make_unique<Page>();
    // 37 is odd, so 256 neighbours within a row take all 256 byte values. The pixel below is 139
    // higher modulo 256, so rows differ from one to the next and a row read twice would show.
    for (size_t i = 0; i < page->size(); ++i) {
        (*page)[i] = static_cast<uint8_t>((i * 37 + i / 640 * 11) & 0xFF);
    }
    for (const OrderCase& o : orders) {
        std::vector<std::vector<uint8_t>> expected;
        for (uint32_t rgb : palette_rgb) {
            expected.push_back(expected_bytes(o.order, rgb));
        }
        std::vector<uint8_t> out(page->size() * o.bytes);
        // Here the rows touch, unlike in the test above, so pixel i starts at byte i * o.bytes
        // without a row term.
        page_to_pixels(*page, o.order, out.data(), 640 * o.bytes);
        for (size_t i = 0; i < page->size(); ++i) {
            const std::vector<uint8_t>& want = expected[(*page)[i] & 0x0F];
            // ASSERT ends the test at the first wrong pixel; EXPECT could print a message for each
            // of 224,000.
            ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin() + i * o.bytes))
                << o.name << " pixel " << i;
        }
    }
}

}  // namespace
}  // namespace wirebox
