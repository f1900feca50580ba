// The metainfo's screenshots: each is its README picture as the window saves a picture for
// people, so that software centres, which ignore a PNG's pixel aspect, show it at 4:3.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/scratch.h"

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* at(int x, int y) const {
        return &bytes[(static_cast<size_t>(y) * width + x) * 3];
    }
};

Rgb read_rgb(const std::string& path) {
    Rgb picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.bytes.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) << path;
    return picture;
}

TEST(Screenshot, IsTheReadmePictureEnlargedAsTheWindowSavesIt) {
    // The metainfo's pictures and the README pictures they are made from.
    const std::vector<std::pair<std::string, std::string>> pairs = {{"cuberot", "cuberot"},
                                                                    {"boxgrow", "boxgrow"},
                                                                    {"boxscale", "boxscale"},
                                                                    {"boxfaces", "boxfaces-1"},
                                                                    {"boxmove", "boxmove"}};
    for (const auto& [program, readme] : pairs) {
        SCOPED_TRACE(program);
        const Rgb shot = read_rgb(std::string(WIREBOX_SCREENSHOTS) + "/" + program + ".png");
        const Rgb source = read_rgb(std::string(WIREBOX_DOCS) + "/" + readme + ".png");
        ASSERT_EQ(shot.width, 1400);
        ASSERT_EQ(shot.height, 1050);
        ASSERT_EQ(source.width, 640);
        // Rows 3 times; output column x from screen column (16x + 15) / 35, so 13 of every 16
        // columns twice and 3 three times.
        int differing = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const uint8_t* got = shot.at(x, y);
                const uint8_t* want = source.at((16 * x + 15) / 35, y / 3);
                differing += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(Screenshot, RefusesAPictureThatIsNotOfTheScreen) {
    wirebox::test::Scratch scratch;
    const auto result = wirebox::run_child(
        WIREBOX_MAKE_SCREENSHOT, "", {}, wirebox::ChildOutput::keep, wirebox::ChildInput::pipe,
        {std::string(WIREBOX_SCREENSHOTS) + "/cuberot.png", (scratch.path() / "out.png").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is 1400x1050, not a 640x350 picture of the screen"),
              std::string::npos)
        << result.err;
}

}  // namespace
