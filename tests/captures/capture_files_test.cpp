// Captures saved under the next free name of a folder: never replacing a file, and saying why
// when nothing could be saved.
#include "captures/capture_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "captures/capture_shape.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/scratch.h"

namespace wirebox {
namespace {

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
    IndexedPicture enlarged() const { return captured_picture(page_, CaptureShape::enlarged); }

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
    EXPECT_EQ(save_capture(dir_fd_, "boxmove", when_, enlarged(), {}, why),
              "boxmove-20240229-130509-3.png")
        << why;
    EXPECT_EQ(save_capture(dir_fd_, "boxmove", when_, enlarged(), {}, why),
              "boxmove-20240229-130509-4.png")
        << why;
    std::ifstream kept(dir_ + "/boxmove-20240229-130509.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "someone's file");

    // The picture as it was given, with no pixel shape of its own.
    const test::PngImage image = test::read_png(dir_ + "/boxmove-20240229-130509-3.png");
    EXPECT_EQ(test::people_picture_mismatch(page_, image.indexed.data(), image.width, image.height),
              "");
    EXPECT_FALSE(image.has_phys);
}

TEST_F(CaptureTest, FirstNameHasNoNumber) {
    std::string why;
    EXPECT_EQ(save_capture(dir_fd_, "cuberot", when_, enlarged(), {}, why),
              "cuberot-20240229-130509.png");
}

TEST_F(CaptureTest, AFailureSaysWhy) {
    // A directory that was removed under us: nothing can be created in it, even by root.
    std::filesystem::remove_all(dir_);
    std::string why;
    EXPECT_EQ(save_capture(dir_fd_, "boxmove", when_, enlarged(), {}, why), "");
    EXPECT_NE(why.find("boxmove-20240229-130509.png"), std::string::npos) << why;
    std::filesystem::create_directory(dir_);
}

}  // namespace
}  // namespace wirebox
