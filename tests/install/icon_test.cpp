// The icon maker: the drawing is cut out without the frame, at the 4:3 pixel shape, centred, and
// its lines stay bright at the smallest size.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/scratch.h"

namespace {

using wirebox::test::Scratch;

constexpr int screen_width = 640, screen_height = 350;

// Starts black and keeps its rows packed without padding, which is what the row stride of 0 in
// write_rgb tells libpng to expect.
struct Rgb {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(screen_width * screen_height * 3, 0);
    // Takes 0xRRGGBB and checks no bounds, so x must stay below 640 and y below 350; (300, 150)
    // writes from byte (150 * 640 + 300) * 3 = 288900.
    void set(int x, int y, uint32_t colour) {
        uint8_t* p = &bytes[(static_cast<size_t>(y) * screen_width + x) * 3];
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
    }
    void outline(int left, int top, int right, int bottom, uint32_t colour) {
        for (int x = left; x <= right; ++x) {
            set(x, top, colour);
            set(x, bottom, colour);
        }
        for (int y = top; y <= bottom; ++y) {
            set(left, y, colour);
            set(right, y, colour);
        }
    }
};

// The tests tell the two apart by channel: the frame has red 85 with green and blue 255, the
// drawing red 255 with green and blue 85.
constexpr uint32_t light_cyan = 0x55FFFF, light_red = 0xFF5555;

// A failed ASSERT returns from this helper, not from the test that called it.
void write_rgb(const std::string& path, const Rgb& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screen_width;
    image.height = screen_height;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.bytes.data(), 0, nullptr));
}

// A failed read leaves size at 0 and no bytes, so a test checks size before it calls at, which
// checks no bounds.
struct Icon {
    int size = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * size + x) * 4]; }
};

// Returns a value, which rules out ASSERT, so a file that cannot be opened is recorded as a
// failure and comes back as an empty icon.
Icon read_icon(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Icon icon;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return icon;
    }
    // Set before PNG_IMAGE_SIZE, which works out the buffer from the format: four bytes a pixel
    // here.
    image.format = PNG_FORMAT_RGBA;
    // The width alone is kept as the size, and the tests use it for the rows too.
    EXPECT_EQ(image.width, image.height);
    icon.size = static_cast<int>(image.width);
    icon.rgba.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr));
    return icon;
}

wirebox::ProcessResult make_icon(const std::vector<std::string>& arguments) {
    return wirebox::run_child(WIREBOX_MAKE_ICON, "", {}, wirebox::ChildOutput::keep,
                              wirebox::ChildInput::pipe, arguments);
}

// Starts inside out, so the first pixel found sets all four sides; a right still at -1 means that
// none was found.
struct Extent {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

TEST(Icon, CutsOutTheDrawingWithoutTheFrameAtTheWindowsShape) {
    Scratch scratch;
    Rgb picture;
    picture.outline(50, 50, 589, 299, light_cyan);  // the frame
    picture.outline(100, 80, 160, 140, light_red);  // 61 x 61 pixels, taller than wide on 4:3
    write_rgb(scratch / "shot.png", picture);

    const auto result =
        make_icon({(scratch / "shot.png").string(), "48", (scratch / "48.png").string(), "256",
                   (scratch / "256.png").string()});
    ASSERT_EQ(result.status, 0) << result.err;

    for (const char* name : {"48.png", "256.png"}) {
        SCOPED_TRACE(name);
        const Icon icon = read_icon(scratch / name);
        ASSERT_GT(icon.size, 0);
        EXPECT_EQ(icon.at(0, 0)[3], 0) << "the corner is outside the rounded square";
        EXPECT_EQ(icon.at(icon.size / 2, icon.size / 2)[3], 255);
        Extent red;
        int brightest = 0, frame_pixels = 0;
        for (int y = 0; y < icon.size; ++y) {
            for (int x = 0; x < icon.size; ++x) {
                const uint8_t* p = icon.at(x, y);
                frame_pixels += p[1] > 150 && p[2] > 150 && p[0] < 120;
                if (p[0] > 120 && p[1] < 110) {
                    red = {std::min(red.left, x), std::min(red.top, y), std::max(red.right, x),
                           std::max(red.bottom, y)};
                    brightest = std::max(brightest, int{p[0]});
                }
            }
        }
        EXPECT_EQ(frame_pixels, 0) << "the frame is in the icon";
        ASSERT_GE(red.right, 0) << "no line was drawn";
        EXPECT_GE(brightest, 200) << "the lines fade at this size";
        // The gap on the left is red.left, on the right size - 1 - red.right: in a 48 pixel icon,
        // lines from 14 to 33 leave 14 on both sides.
        EXPECT_NEAR(red.left, icon.size - 1 - red.right, 1.0) << "not centred across";
        EXPECT_NEAR(red.top, icon.size - 1 - red.bottom, 1.0) << "not centred down";
        const double width = red.right - red.left + 1, height = red.bottom - red.top + 1;
        // The box has 61 columns and 61 rows, and at 4:3 a row is 480 / 350 as tall as a column is
        // wide, so the ratio is about 0.73; square pixels would give 1 and fail.
        EXPECT_NEAR(width / height, 350.0 / 480.0, 0.1) << "not at the 4:3 pixel shape";
        // The drawing fills the square inside the margins, so the crop is the box's own.
        EXPECT_GT(height, icon.size * 0.6);
    }
}

// A home screen may cut a maskable icon to any shape that keeps the middle circle of 80%.
TEST(Icon, AMaskableIconIsOpaqueToItsEdgesWithTheDrawingInsideTheSafeCircle) {
    Scratch scratch;
    Rgb picture;
    picture.outline(50, 50, 589, 299, light_cyan);
    picture.outline(60, 60, 579, 289, light_red);  // as wide as the drawing area allows
    write_rgb(scratch / "shot.png", picture);
    const auto result = make_icon(
        {(scratch / "shot.png").string(), "128:maskable", (scratch / "icon.png").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const Icon icon = read_icon(scratch / "icon.png");
    ASSERT_EQ(icon.size, 128);
    int see_through = 0, outside = 0, drawn = 0;
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            const uint8_t* p = icon.at(x, y);
            see_through += p[3] != 255;
            const bool red = p[0] > 120 && p[1] < 110;
            drawn += red;
            // Measured from the pixel's centre to the icon's, with a radius of 0.4 * 128 = 51.2:
            // in row 64, column 13 is 50.5 away and inside, column 12 is 51.5 away and outside.
            outside += red && std::hypot(x + 0.5 - 64, y + 0.5 - 64) > 0.4 * 128;
        }
    }
    EXPECT_EQ(see_through, 0) << "pixels that are not opaque";
    // With no red pixel at all, the count outside the circle would be 0 and prove nothing.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(outside, 0) << "drawn outside the safe circle";
}

TEST(Icon, RefusesAPictureWithNothingDrawnAndASizeOutOfRange) {
    Scratch scratch;
    Rgb frame_only;
    frame_only.outline(50, 50, 589, 299, light_cyan);
    write_rgb(scratch / "frame.png", frame_only);
    auto result =
        make_icon({(scratch / "frame.png").string(), "48", (scratch / "48.png").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("nothing is drawn"), std::string::npos) << result.err;

    Rgb drawn = frame_only;
    // One pixel inside the frame gives the picture something drawn, so that the refusals below
    // turn on the size.
    drawn.set(300, 150, light_red);
    write_rgb(scratch / "drawn.png", drawn);
    // Too small, an unknown suffix, and a letter after the number: these get status 2, where the
    // empty picture got 1.
    for (const char* size : {"8", "48:round", "48x"}) {
        SCOPED_TRACE(size);
        result = make_icon({(scratch / "drawn.png").string(), size, (scratch / "8.png").string()});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("is not 16 to 1024"), std::string::npos) << result.err;
    }
}

}  // namespace
