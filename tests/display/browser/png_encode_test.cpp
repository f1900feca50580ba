// The browser's PNG files, stored and not compressed, read back by libpng: any picture size (the
// image data split over many stored blocks), the palette, and pHYs only when asked for.
#include "files/png_encode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "pixels/palette_pixels.h"
#include "support/png_read.h"
#include "support/scratch.h"

namespace wirebox {
namespace {

IndexedPicture pattern(int width, int height) {
    IndexedPicture picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        picture.pixels.push_back(static_cast<uint8_t>((i * 7 + i / width) % 16));
    }
    return picture;
}

uint32_t big_endian(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The image data as zlib inflates them, after every chunk's CRC is checked; libpng alone would
// read a picture whose last checksums are wrong.
std::vector<uint8_t> checked_image_data(const std::vector<uint8_t>& file, size_t raw_size) {
    std::vector<uint8_t> data;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = big_endian(file, at);
        EXPECT_EQ(crc32(0, file.data() + at + 4, length + 4), big_endian(file, at + 8 + length));
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "IDAT") {
            data.insert(data.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        }
        at += 12 + length;
    }
    std::vector<uint8_t> raw(raw_size + 1);
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, data.data(), data.size()), Z_OK);
    raw.resize(size);
    return raw;
}

TEST(BrowserPng, StoredFilesReadBackAsThePictureWithItsPaletteAndAspect) {
    struct Case {
        int width;
        int height;
        bool aspect;
    };
    // One pixel; an odd width, whose last byte holds one index; the screen; the picture for
    // people, 0.74 MB of rows in 12 stored blocks; a row count whose data ends exactly on a
    // block's end (65535 = 3 rows of 21844 + 1 bytes).
    for (const Case& c : {Case{1, 1, false}, Case{7, 2, false}, Case{640, 350, true},
                          Case{1400, 1050, false}, Case{43688, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const IndexedPicture picture = pattern(c.width, c.height);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(encode_png(picture, PngOptions{.four_by_three_aspect = c.aspect}, bytes));
        test::Scratch scratch;
        std::ofstream(scratch / "picture.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));

        const size_t row = (static_cast<size_t>(c.width) + 1) / 2 + 1;  // two indices a byte
        const std::vector<uint8_t> raw = checked_image_data(bytes, row * c.height);
        ASSERT_EQ(raw.size(), row * c.height);
        const test::PngImage png = test::read_png(scratch / "picture.png");
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.bit_depth, 4);
        EXPECT_EQ(png.indexed, picture.pixels);
        ASSERT_EQ(png.palette_size, 16);
        const auto colours = palette_pixels(ChannelOrder::rgb);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(png.palette[i], (uint32_t{colours[i][0]} << 16) |
                                          (uint32_t{colours[i][1]} << 8) | colours[i][2]);
        }
        EXPECT_EQ(png.has_phys, c.aspect);
        if (c.aspect) {
            EXPECT_EQ(png.phys_x, 48U);
            EXPECT_EQ(png.phys_y, 35U);
        }
    }
}

}  // namespace
}  // namespace wirebox
