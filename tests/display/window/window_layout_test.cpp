// Where the picture goes in the window, and the names of saved pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "captures/capture_files.h"
#include "display/window/layout.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/scratch.h"

namespace wirebox {

void PrintTo(const PixelSize& size, std::ostream* out) {
    *out << size.width_px << " x " << size.height_px;
}
void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << rect.width_px << " x " << rect.height_px << " at " << rect.x_px << ", " << rect.y_px;
}

namespace {

TEST(WindowLayout, DefaultSizeIsTheLargestMultipleInNinetyPercentOfTheDesktop) {
    const struct {
        PixelSize desktop;
        PixelAspect aspect;
        PixelSize expected;
    } cases[] = {
        {{1920, 1080}, PixelAspect::four_by_three, {1280, 960}},
        {{1280, 1024}, PixelAspect::four_by_three, {640, 480}},
        {{3840, 2160}, PixelAspect::four_by_three, {2560, 1920}},
        {{1423, 1067}, PixelAspect::four_by_three, {1280, 960}},  // 90 %: just fits
        {{1422, 1067}, PixelAspect::four_by_three, {640, 480}},   // just does not
        {{800, 600}, PixelAspect::four_by_three, {640, 480}},     // at least 1x
        {{320, 200}, PixelAspect::four_by_three, {640, 480}},
        {{1920, 1080}, PixelAspect::square, {1280, 700}},
        {{1280, 1024}, PixelAspect::square, {640, 350}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(default_window_size(c.desktop, c.aspect), c.expected)
            << c.desktop.width_px << " x " << c.desktop.height_px;
    }
}

TEST(WindowLayout, FourByThreeIsLetterboxedAndEnlargedByWholeNumbersFirst) {
    const struct {
        PixelSize output;
        PixelRect shown;
        int scale_x, scale_y;
    } cases[] = {
        {{640, 480}, {0, 0, 640, 480}, 1, 1},
        {{1280, 960}, {0, 0, 1280, 960}, 2, 2},      // 960 / 350: 2 whole, then linear
        {{1920, 1080}, {240, 0, 1440, 1080}, 2, 3},  // pillarboxed
        {{1280, 1024}, {0, 32, 1280, 960}, 2, 2},    // letterboxed
        {{2560, 1920}, {0, 0, 2560, 1920}, 4, 5},    // a HiDPI output of a 1280 x 960 window
        {{3840, 2160}, {480, 0, 2880, 2160}, 4, 6},
        {{641, 481}, {0, 0, 641, 480}, 1, 1},
        {{300, 200}, {17, 0, 266, 200}, 1, 1},  // smaller than the picture
    };
    for (const auto& c : cases) {
        const PictureLayout layout = layout_picture(c.output, PixelAspect::four_by_three);
        EXPECT_EQ(layout.shown, c.shown) << c.output.width_px << " x " << c.output.height_px;
        EXPECT_EQ(layout.scale_x, c.scale_x) << c.output.width_px;
        EXPECT_EQ(layout.scale_y, c.scale_y) << c.output.height_px;
        EXPECT_FALSE(layout.exact) << "480/350 is never a whole number";
    }
}

TEST(WindowLayout, SquarePixelsTakeTheLargestWholeScale) {
    const struct {
        PixelSize output;
        PixelRect shown;
        int scale;
        bool exact;
    } cases[] = {
        {{640, 350}, {0, 0, 640, 350}, 1, true},
        {{640, 480}, {0, 65, 640, 350}, 1, true},
        {{1279, 699}, {319, 174, 640, 350}, 1, true},
        {{1280, 1024}, {0, 162, 1280, 700}, 2, true},
        {{3840, 2160}, {0, 30, 3840, 2100}, 6, true},
        {{320, 350}, {0, 87, 320, 175}, 1, false},  // smaller: shrunk, still square
    };
    for (const auto& c : cases) {
        const PictureLayout layout = layout_picture(c.output, PixelAspect::square);
        EXPECT_EQ(layout.shown, c.shown) << c.output.width_px << " x " << c.output.height_px;
        EXPECT_EQ(layout.scale_x, c.scale);
        EXPECT_EQ(layout.scale_y, c.scale);
        EXPECT_EQ(layout.exact, c.exact);
    }
}

TEST(WindowLayout, AspectSetting) {
    EXPECT_EQ(pixel_aspect_from(nullptr), PixelAspect::four_by_three);
    EXPECT_EQ(pixel_aspect_from(""), PixelAspect::four_by_three);
    for (const char* square : {"square", "Square", "SQUARE"}) {
        EXPECT_EQ(pixel_aspect_from(square), PixelAspect::square) << square;
    }
    // Not understood, so refused rather than taken for the default.
    for (const char* unknown : {"4:3", "bogus", "squares", " square"}) {
        EXPECT_EQ(pixel_aspect_from(unknown), std::nullopt) << unknown;
    }
}

class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = scratch_.path().string();
        dir_fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir_fd_, 0);
        pixel(page_, 3, 2) = 14;
    }
    void TearDown() override {
        if (dir_fd_ >= 0) {
            ::close(dir_fd_);
        }
    }
    test::Scratch scratch_;
    std::string dir_;
    int dir_fd_ = -1;
    Page page_{};
    // 2024-02-29 13:05:09 local time.
    std::time_t when_ = [] {
        std::tm t{};
        t.tm_year = 124;
        t.tm_mon = 1;
        t.tm_mday = 29;
        t.tm_hour = 13;
        t.tm_min = 5;
        t.tm_sec = 9;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }();
};

TEST_F(CaptureTest, NamesCountUpRatherThanReplace) {
    std::ofstream(dir_ + "/boxmove-20240229-130509.png") << "someone's file";
    std::filesystem::create_directory(dir_ + "/boxmove-20240229-130509-2.png");
    std::string why;
    EXPECT_EQ(save_capture(dir_fd_, "boxmove", when_, page_, why), "boxmove-20240229-130509-3.png")
        << why;
    EXPECT_EQ(save_capture(dir_fd_, "boxmove", when_, page_, why), "boxmove-20240229-130509-4.png")
        << why;
    std::ifstream kept(dir_ + "/boxmove-20240229-130509.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "someone's file");

    // A picture for people: 4:3 with square pixels.
    const test::PngImage image = test::read_png(dir_ + "/boxmove-20240229-130509-3.png");
    EXPECT_EQ(test::people_picture_mismatch(page_, image.indexed.data(), image.width, image.height),
              "");
    EXPECT_FALSE(image.has_phys);
}

TEST_F(CaptureTest, FirstNameHasNoNumber) {
    std::string why;
    EXPECT_EQ(save_capture(dir_fd_, "cuberot", when_, page_, why), "cuberot-20240229-130509.png");
}

TEST_F(CaptureTest, AFailureSaysWhy) {
    // A directory that was removed under us: nothing can be created in it, even by root.
    std::filesystem::remove_all(dir_);
    std::string why;
    EXPECT_EQ(save_capture(dir_fd_, "boxmove", when_, page_, why), "");
    EXPECT_NE(why.find("boxmove-20240229-130509.png"), std::string::npos) << why;
    std::filesystem::create_directory(dir_);
}

}  // namespace
}  // namespace wirebox
