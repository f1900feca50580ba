// The one owner of captures: fed each picture once, it saves the picture handed over last and
// records it into both recordings, and answers a back end's request with what became of it.
#include "captures/captures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/scratch.h"

namespace wirebox {
namespace {

namespace fs = std::filesystem;

uint64_t fake_now_ms = 0;
uint64_t fake_clock() {
    return fake_now_ms;
}

// A box moved along by `step`, and the rows it covers: the area where two steps differ.
Page picture(int step) {
    Page page{};
    for (int y = 100; y < 140; ++y) {
        for (int x = 0; x < 30; ++x) {
            pixel(page, 40 + step * 7 + x, y) = static_cast<uint8_t>(1 + step % 15);
        }
    }
    return page;
}
PageArea moved_between(int from, int to) {
    return PageArea{40 + std::min(from, to) * 7, 100, 40 + std::max(from, to) * 7 + 29, 139};
}

std::vector<int> delays_cs(const test::GifMovie& movie) {
    std::vector<int> delays;
    for (const test::GifFrame& frame : movie.frames) {
        delays.push_back(frame.delay_cs);
    }
    return delays;
}

class CapturesTest : public ::testing::Test {
  protected:
    void SetUp() override { fake_now_ms = 0; }
    std::string path(const std::string& name) const { return (scratch_ / name).string(); }
    CaptureFiles files() {
        picture_ = path("picture.png");
        recording_ = path("recording.gif");
        return CaptureFiles{picture_.c_str(), recording_.c_str()};
    }

    test::Scratch scratch_;
    Captures captures_{fake_clock};
    std::string picture_;
    std::string recording_;
};

// Only the rectangle that changed comes with a later picture: the saved one is still whole.
TEST_F(CapturesTest, SavesThePictureHandedOverLastInItsShape) {
    for (const CaptureShape shape : {CaptureShape::raw, CaptureShape::enlarged}) {
        SCOPED_TRACE(shape == CaptureShape::raw ? "raw" : "enlarged");
        captures_.opened("boxmove", shape, path("nowhere"), std::nullopt);
        captures_.show(picture(0), PageArea::whole());
        captures_.show(picture(3), moved_between(0, 3));
        captures_.show(picture(4), moved_between(3, 4));
        ASSERT_TRUE(captures_.save_picture(files()).done);
        const test::PngImage saved = test::read_png(picture_);
        ASSERT_EQ(saved.width, capture_width(shape));
        EXPECT_EQ(test::people_picture_mismatch(picture(4), saved.indexed.data(), saved.width,
                                                saved.height),
                  "");
        EXPECT_EQ(saved.has_phys, shape == CaptureShape::raw);
    }
}

// The setting's recording has every picture; the user's starts with the one shown when asked.
TEST_F(CapturesTest, EachPictureGoesIntoBothRecordingsAsLongAsItWasShown) {
    std::string why;
    ASSERT_TRUE(captures_.start_setting_recording(path("setting.gif"), CaptureShape::raw, 400, why))
        << why;
    captures_.opened("boxmove", CaptureShape::raw, path("nowhere"), std::nullopt);
    captures_.show(picture(0), PageArea::whole());
    fake_now_ms = 1000;
    captures_.show(picture(1), moved_between(0, 1));
    fake_now_ms = 1500;
    ASSERT_TRUE(captures_.start_recording(files()).done);
    EXPECT_TRUE(captures_.records());
    fake_now_ms = 2000;
    captures_.show(picture(2), moved_between(1, 2));
    fake_now_ms = 2500;
    EXPECT_TRUE(captures_.stop_recording().done);
    fake_now_ms = 3000;
    captures_.stop_setting_recording();
    EXPECT_FALSE(captures_.records());

    const test::GifMovie setting = test::read_gif(path("setting.gif"));
    ASSERT_TRUE(setting.ok) << setting.error;
    EXPECT_EQ(delays_cs(setting), (std::vector<int>{100, 100, 100}));
    const test::GifMovie user = test::read_gif(recording_);
    ASSERT_TRUE(user.ok) << user.error;
    ASSERT_EQ(delays_cs(user), (std::vector<int>{50, 50}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(test::people_picture_mismatch(picture(1 + i), user.frames[i].picture.data(),
                                                user.width, user.height),
                  "")
            << "frame " << i;
    }
}

// Headless, where keys come as fast as they are read: the clock is not asked.
TEST_F(CapturesTest, APictureLastsTheGivenTimeWhereNothingIsShown) {
    std::string why;
    ASSERT_TRUE(captures_.start_setting_recording(path("a.gif"), CaptureShape::raw, 400, why));
    captures_.opened("boxmove", CaptureShape::raw, path("nowhere"), 400);
    fake_now_ms = 999999;
    for (int step = 0; step < 3; ++step) {
        captures_.show(picture(step),
                       step == 0 ? PageArea::whole() : moved_between(step - 1, step));
    }
    captures_.stop_setting_recording();
    EXPECT_EQ(delays_cs(test::read_gif(path("a.gif"))), (std::vector<int>{40, 40, 40}));
}

// What the page asks when its recording ends: whether the file is whole, also when it ended
// earlier, and never for a recording that failed or holds no picture.
TEST_F(CapturesTest, StoppingTellsWhetherTheFileIsWhole) {
    captures_.opened("boxmove", CaptureShape::raw, path("nowhere"), std::nullopt);
    EXPECT_FALSE(captures_.stop_recording().done) << "nothing was recorded";

    EXPECT_TRUE(captures_.start_recording(files()).done) << "before any picture";
    EXPECT_FALSE(captures_.stop_recording().done) << "no picture in it";

    captures_.show(picture(0), PageArea::whole());
    const std::string missing = path("no/such/folder.gif");
    EXPECT_FALSE(captures_.start_recording({nullptr, missing.c_str()}).done);
    EXPECT_FALSE(captures_.recording());

    ASSERT_TRUE(captures_.start_recording(files()).done);
    EXPECT_TRUE(captures_.stop_recording().done);
    EXPECT_TRUE(captures_.stop_recording().done) << "asked again after it ended";

    ASSERT_TRUE(captures_.start_recording(files()).done);
    fs::remove(recording_);
    captures_.show(picture(1), moved_between(0, 1));
    EXPECT_FALSE(captures_.recording()) << "it stops by itself";
    EXPECT_EQ(captures_.recording_failure(), "the file was removed");
    EXPECT_FALSE(captures_.stop_recording().done);
}

// In the user's folder, each step says where the file is, for the window's title.
TEST_F(CapturesTest, InTheUsersFolderTheNoteGivesTheWholePath) {
    const std::string folder = path("saves");
    captures_.opened("boxmove", CaptureShape::enlarged, folder, std::nullopt);
    captures_.show(picture(0), PageArea::whole());

    const CaptureNote saved = captures_.save_picture();
    const CaptureNote started = captures_.start_recording();
    fake_now_ms = 1000;
    captures_.show(picture(1), moved_between(0, 1));
    const CaptureNote stopped = captures_.stop_recording();

    std::string png;
    std::string gif;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.starts_with("boxmove-")) << name;
        (name.ends_with(".png") ? png : gif) = folder + "/" + name;
    }
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(gif.empty());
    EXPECT_TRUE(saved.done);
    EXPECT_EQ(saved.words, "saved " + png);
    EXPECT_TRUE(started.done);
    EXPECT_EQ(started.words, "");
    EXPECT_TRUE(stopped.done);
    EXPECT_EQ(stopped.words, "saved " + gif);
    EXPECT_EQ(test::read_gif(gif).frames.size(), 2u);
}

}  // namespace
}  // namespace wirebox
