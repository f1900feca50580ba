// The enlarged picture, the capture setting, and GIF recordings that are whole after every frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "captures/capture_shape.h"
#include "captures/gif_recording.h"
#include "draw/enlarged_picture.h"
#include "files/replaced_file.h"
#include "support/files.h"
#include "support/gif_read.h"
#include "support/scratch.h"
#include "support/small_filesystem.h"

namespace wirebox {
namespace {

namespace fs = std::filesystem;

// The column table holds one start more than there are columns, so a column's width is the next
// start minus its own. The 640 columns make 40 blocks of 16, and 40 x 35 gives the 1400 that the
// last entry must hold.
TEST(EnlargedPicture, EveryRowThreeTimesAndThirtyFiveColumnsPerSixteenSpreadEvenly) {
    const auto& starts = enlarged_column_starts();
    ASSERT_EQ(starts.front(), 0);
    ASSERT_EQ(starts.back(), 1400);
    // Each block of 16 columns: widths 2 2 2 2 2 3 2 2 2 2 3 2 2 2 2 3, the wide ones 5 apart.
    const std::vector<int> block{2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 3, 2, 2, 2, 2, 3};
    // The pattern amounts to starts at x * 35 / 16 rounded down: column 5 starts at 10 and column
    // 6 at 13, so column 5 is three wide.
    for (int x = 0; x < screen_width_px; ++x) {
        ASSERT_EQ(starts[x + 1] - starts[x], block[x % 16]) << "column " << x;
    }
    EXPECT_EQ(enlarged_row_repeat, 3);
    EXPECT_EQ(1400 * 3, 1050 * 4) << "the enlargement is exactly 4:3";

    // A random screen: every output pixel is its screen pixel, low four bits.
    Page page{};
    std::mt19937 random(7);
    for (uint8_t& p : page) {
        // Five random bits are kept although a picture has four: a value such as 0x1B must come
        // out as 11, which shows that the fifth bit is dropped.
        p = static_cast<uint8_t>(random() & 0x1F);
    }
    const IndexedPicture big = captured_picture(page, CaptureShape::enlarged);
    EXPECT_EQ(test::people_picture_mismatch(page, big.pixels.data(), big.width, big.height), "");
    const IndexedPicture raw = captured_picture(page, CaptureShape::raw);
    EXPECT_EQ(test::people_picture_mismatch(page, raw.pixels.data(), raw.width, raw.height), "");
}

TEST(EnlargedPicture, ChangedBoxIsTheSmallestThatHoldsEveryChange) {
    Page before{};
    Page after{};
    EXPECT_TRUE(changed_box(before, after).empty());
    pixel(after, 5, 300) = 1;
    pixel(after, 639, 2) = 1;
    // Right and bottom are one past the last changed pixel: changes at (5, 300) and (639, 2) give
    // columns 5 to 640 and rows 2 to 301.
    const PixelBox box = changed_box(before, after);
    EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
              std::vector<int>({5, 2, 640, 301}));
    // Columns go through the start table and rows are multiplied by three: 5 becomes 10, 2 becomes
    // 6, 301 becomes 903. The right side 640 is past the last column and needs the table's extra
    // entry, 1400.
    const PixelBox big = enlarged_box(box);
    EXPECT_EQ(std::vector<int>({big.left, big.top, big.right, big.bottom}),
              std::vector<int>({10, 6, 1400, 903}));
}

class Recording : public ::testing::Test {
  protected:
    // Pictures with a box moved along: each differs from the one before in a small rectangle.
    static Page picture(int step) {
        Page page{};
        for (int y = 100; y < 140; ++y) {
            for (int x = 0; x < 30; ++x) {
                // Neighbouring steps differ in place and colour, so the area that changes is 37 x
                // 40 pixels: 1480 of the 224000 in a raw picture, far under the twentieth that the
                // lossless test allows. Colours run from 1 to 15, so the box stands out from the
                // background 0. It stays within the 640 columns up to step 81.
                pixel(page, 40 + step * 7 + x, y) = static_cast<uint8_t>(1 + step % 15);
            }
        }
        return page;
    }

    std::string path(const std::string& name) const { return (scratch_ / name).string(); }

    test::Scratch scratch_;
};

TEST_F(Recording, OneFramePerChangeLosslessWithTheDelaysAsShownAndValidAfterEveryFrame) {
    for (const CaptureShape shape : {CaptureShape::enlarged, CaptureShape::raw}) {
        SCOPED_TRACE(shape == CaptureShape::raw ? "raw" : "enlarged");
        GifRecording recording;
        std::string why;
        ASSERT_TRUE(
            recording.start(path("a.gif"), shape, GifRecording::Replace::existing_file, why))
            << why;
        // Shown at (ms): 0, 1000, again at 1500 (same picture), 2000, 9000 (5 s cap), end 9300.
        const std::vector<std::pair<int, uint64_t>> shown{
            {0, 0}, {1, 1000}, {1, 1500}, {2, 2000}, {3, 9000}};
        std::vector<Page> distinct;
        for (const auto& [step, at] : shown) {
            recording.show(picture(step), at);
            if (distinct.empty() || distinct.back() != picture(step)) {
                distinct.push_back(picture(step));
            }
            // A reader of the file at this moment finds every frame so far.
            const test::GifMovie now = test::read_gif(path("a.gif"));
            ASSERT_TRUE(now.ok) << now.error;
            ASSERT_EQ(now.frames.size(), distinct.size());
        }
        recording.stop(9300);
        EXPECT_FALSE(recording.active());

        const test::GifMovie movie = test::read_gif(path("a.gif"));
        ASSERT_TRUE(movie.ok) << movie.error;
        EXPECT_EQ(movie.width, capture_width(shape));
        EXPECT_EQ(movie.height, capture_height(shape));
        // GIF reads this byte as (n + 15) / 64 for a pixel's width over its height. 32 gives 47 /
        // 64, about 0.73, which is what 640 x 350 needs to fill 4:3; 0 says nothing, as the
        // enlarged picture already has that shape.
        EXPECT_EQ(movie.aspect_byte, shape == CaptureShape::raw ? 32 : 0);
        EXPECT_EQ(movie.palette_size, 16);
        EXPECT_FALSE(movie.has_local_palettes);
        ASSERT_EQ(movie.frames.size(), 4u);
        std::vector<int> delays;
        for (size_t i = 0; i < movie.frames.size(); ++i) {
            const test::GifFrame& frame = movie.frames[i];
            delays.push_back(frame.delay_cs);
            EXPECT_EQ(frame.disposal, 1) << "do not dispose: the next frame draws over it";
            EXPECT_EQ(test::people_picture_mismatch(distinct[i], frame.picture.data(), movie.width,
                                                    movie.height),
                      "")
                << "frame " << i;
        }
        // A delay runs to the next different picture, in hundredths of a second: 0 to 1000 ms is
        // 100, 1000 to 2000 is 100 because the repeat at 1500 does not split it, 2000 to 9000 is
        // cut from 700 to 500, and 9000 to the stop at 9300 is 30.
        EXPECT_EQ(delays, (std::vector<int>{100, 100, 500, 30}));
        // After the first, a frame holds only what changed.
        EXPECT_LT(movie.frames[1].width * movie.frames[1].height, movie.width * movie.height / 20);
    }
}

// Players stretch frames under 2 cs: a picture shown for less gives its frame to the next one,
// drawn over what that frame was drawn over, even when that is the picture before again.
TEST_F(Recording, NoFrameIsShorterThanTwoCentiseconds) {
    const struct {
        const char* name;
        std::vector<std::pair<int, uint64_t>> shown;  // step, from when (ms)
        uint64_t end_ms;
        // The step that each finished frame must show. In the first case step 1 lasts only 5 ms,
        // so its frame passes to step 2 and counts from 1000 to 2000 ms. In the second, step 2
        // lasts 4 ms and its frame ends up showing step 1 again, so two frames in a row hold the
        // same picture.
        std::vector<int> frame_steps;
        // With the last picture short there is no next one to take its frame: 1000 to 1003 ms is
        // raised to 2 cs instead.
        std::vector<int> delays_cs;
    } cases[] = {
        {"one short picture between two",
         {{0, 0}, {1, 1000}, {2, 1005}, {3, 2000}},
         3000,
         {0, 2, 3},
         {100, 100, 100}},
        {"short, back to the one before",
         {{0, 0}, {1, 1000}, {2, 2000}, {1, 2004}},
         2500,
         {0, 1, 1},
         {100, 100, 50}},
        {"the first picture short", {{0, 0}, {1, 10}, {2, 1000}}, 1500, {1, 2}, {100, 50}},
        {"the last picture short", {{0, 0}, {1, 1000}}, 1003, {0, 1}, {100, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifRecording recording;
        std::string why;
        ASSERT_TRUE(recording.start(path("short.gif"), CaptureShape::raw,
                                    GifRecording::Replace::existing_file, why))
            << why;
        // Five milliseconds is half a centisecond. With so short an expected time, the file read
        // after each picture must still give its newest frame, whose end is not known yet, at
        // least 2 cs.
        recording.set_expected_frame_ms(5);
        for (const auto& [step, at] : c.shown) {
            recording.show(picture(step), at);
            const test::GifMovie now = test::read_gif(path("short.gif"));
            ASSERT_TRUE(now.ok) << now.error;
            for (const test::GifFrame& frame : now.frames) {
                EXPECT_GE(frame.delay_cs, 2);
            }
        }
        recording.stop(c.end_ms);
        const test::GifMovie movie = test::read_gif(path("short.gif"));
        ASSERT_TRUE(movie.ok) << movie.error;
        ASSERT_EQ(movie.frames.size(), c.frame_steps.size());
        std::vector<int> delays;
        for (size_t i = 0; i < movie.frames.size(); ++i) {
            delays.push_back(movie.frames[i].delay_cs);
            EXPECT_EQ(test::people_picture_mismatch(picture(c.frame_steps[i]),
                                                    movie.frames[i].picture.data(), movie.width,
                                                    movie.height),
                      "")
                << "frame " << i;
        }
        EXPECT_EQ(delays, c.delays_cs);
    }
}

TEST_F(Recording, RefusesToWriteThroughASymlinkOrIntoAnythingButARegularFile) {
    std::ofstream(path("target")) << "keep";
    fs::create_symlink(path("target"), path("link.gif"));
    fs::create_directory(path("dir.gif"));
    // A plain blocking open of a pipe for writing waits until a reader comes. Nobody reads this
    // one, so a start that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(path("fifo.gif").c_str(), 0644), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"link.gif", "it is a symlink; it was left alone"},
        {"dir.gif", "cannot create it: Is a directory"},
        {"fifo.gif", "it is a named pipe, not a regular file; it was left alone"},
        {"missing/x.gif", "cannot create it: No such file or directory"},
    };
    for (const auto& c : cases) {
        GifRecording recording;
        std::string why;
        EXPECT_FALSE(recording.start(path(c.name), CaptureShape::raw,
                                     GifRecording::Replace::existing_file, why))
            << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    EXPECT_EQ(fs::file_size(path("target")), 4u);
    EXPECT_EQ(test::files_in(scratch_.path(), "."), std::vector<std::string>{}) << "no partial";

    // Never replacing: an existing file of that name is left as it is, and said so by EEXIST.
    GifRecording recording;
    std::string why;
    int error = 0;
    EXPECT_FALSE(recording.start(path("target"), CaptureShape::raw, GifRecording::Replace::never,
                                 why, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(fs::file_size(path("target")), 4u);
}

// The earlier file stays until the first frame is whole, and one recording at a time writes it.
TEST_F(Recording, ReplacesAnEarlierFileAtItsFirstFrameAndOnlyOneRunWritesIt) {
    std::ofstream(path("lesson.gif")) << "earlier";
    {
        // This recording ends without being shown a picture. The inner scope also destroys it, so
        // the two checks after it see what remains for good: the earlier text, and no second file
        // beside it.
        GifRecording ended_early;
        std::string why;
        ASSERT_TRUE(ended_early.start(path("lesson.gif"), CaptureShape::raw,
                                      GifRecording::Replace::existing_file, why))
            << why;
        EXPECT_EQ(test::read_file(path("lesson.gif")), "earlier");
        ended_early.stop(100);
    }
    EXPECT_EQ(test::read_file(path("lesson.gif")), "earlier");
    EXPECT_EQ(test::files_in(scratch_.path()), std::vector<std::string>{"lesson.gif"});

    GifRecording first;
    std::string why;
    ASSERT_TRUE(first.start(path("lesson.gif"), CaptureShape::raw,
                            GifRecording::Replace::existing_file, why));
    GifRecording second;
    int error = 0;
    // The first frame is what replaces the earlier file, so the claim on the name has to hold both
    // before and after that change.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "after the first frame" : "before the first frame");
        if (shown) {
            first.show(picture(0), 0);
        }
        EXPECT_FALSE(second.start(path("lesson.gif"), CaptureShape::raw,
                                  GifRecording::Replace::existing_file, why, &error));
        EXPECT_EQ(error, EWOULDBLOCK);
        EXPECT_EQ(why, in_use_text);
    }
    first.show(picture(1), 1000);
    first.stop(2000);
    const test::GifMovie movie = test::read_gif(path("lesson.gif"));
    ASSERT_TRUE(movie.ok) << movie.error;
    EXPECT_EQ(movie.frames.size(), 2u);
    EXPECT_TRUE(second.start(path("lesson.gif"), CaptureShape::raw,
                             GifRecording::Replace::existing_file, why))
        << why;
}

TEST_F(Recording, StopsByItselfWhenItsFileIsRemoved) {
    GifRecording recording;
    std::string why;
    ASSERT_TRUE(recording.start(path("gone.gif"), CaptureShape::raw,
                                GifRecording::Replace::existing_file, why));
    recording.show(picture(0), 0);
    fs::remove(path("gone.gif"));
    // No call comes between the removal and this one, so the second picture is where the recording
    // has to find its file gone. The reason stays readable after it ends.
    recording.show(picture(1), 1000);
    EXPECT_FALSE(recording.active());
    EXPECT_EQ(recording.failure(), "the file was removed");
}

// On a full filesystem, in a child with a mount namespace of its own: one line that names the
// file and the reason, and the frames written before stay a whole GIF.
TEST_F(Recording, AFullDiskStopsItWithOneLineAndLeavesTheFramesBeforeWhole) {
    const fs::path small = scratch_ / "small";
    fs::create_directory(small);
    const auto text = test::on_a_small_filesystem(small, [&](int report) {
        // The message goes to standard error. Sending that to the report descriptor puts it into
        // the resulting text, ahead of the string returned at the end, so both are compared at
        // once.
        dup2(report, STDERR_FILENO);
        const std::string file = (small / "full.gif").string();
        GifRecording recording;
        std::string why;
        recording.start(file, CaptureShape::raw, GifRecording::Replace::existing_file, why);
        // Noise compresses badly: some frames of a 100 x 100 square of it fill 64 KB.
        std::mt19937 random(3);
        int shown = 0;
        // The picture that fails is counted too, because the increment runs before the loop sees
        // the recording inactive. If the tenth fails, shown is 10 and nine frames must be
        // readable.
        for (; shown < 100 && recording.active(); ++shown) {
            Page noise{};
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 100; ++x) {
                    // Four random bits a pixel make 10000 pixels about 5000 bytes at best, so some
                    // 13 frames reach 64 KB and the limit of 100 is ample.
                    pixel(noise, x, y) = static_cast<uint8_t>(random() & 0x0F);
                }
            }
            recording.show(noise, static_cast<uint64_t>(shown) * 100);
        }
        const test::GifMovie movie = test::read_gif(file);
        const bool whole =
            shown > 2 && movie.ok && static_cast<int>(movie.frames.size()) == shown - 1;
        return std::string("|") + (recording.failed() ? "1" : "0") + "|" + (whole ? "1" : "0");
    });
    if (!text) {
        GTEST_SKIP() << "no small filesystem can be mounted here";
    }
    EXPECT_EQ(*text, std::string(program_invocation_short_name) + ": the recording into \"" +
                         (small / "full.gif").string() +
                         "\" stopped: no space left on the device\n|1|1");
}

TEST_F(Recording, ARecordingThatFailsBeforeItsFirstFrameLeavesTheEarlierFile) {
    const fs::path small = scratch_ / "small";
    fs::create_directory(small);
    const auto text = test::on_a_small_filesystem(small, [&](int report) {
        dup2(report, STDERR_FILENO);
        const fs::path file = small / "lesson.gif";
        std::ofstream(file) << "earlier";
        {
            // Writes go on until the stream fails, which uses up the room on the filesystem. The
            // scope closes the filler before the recording starts; lesson.gif was closed at the
            // end of its own statement, so its text is in place first.
            std::ofstream filler(small / "filler");
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size())) {
            }
        }
        GifRecording recording;
        std::string why;
        // The comma shows a picture and then asks whether the recording is still active, so a
        // failure in the start or at the first picture gives 0. The show is skipped when the start
        // fails.
        const bool started = recording.start(file.string(), CaptureShape::raw,
                                             GifRecording::Replace::existing_file, why) &&
                             (recording.show(picture(0), 0), recording.active());
        recording.stop(100);
        return why + "|" + std::to_string(started) + "|" + test::read_file(file) + "|" +
               std::to_string(test::files_in(small).size());
    });
    if (!text) {
        GTEST_SKIP() << "no small filesystem can be mounted here";
    }
    // The reason comes from the start, the one call given why. Nothing stands before it, so no
    // line was printed, and the count of 2 is lesson.gif and the filler with no leftover.
    EXPECT_EQ(*text, "cannot write it: no space left on the device|0|earlier|2");
}

}  // namespace
}  // namespace wirebox
