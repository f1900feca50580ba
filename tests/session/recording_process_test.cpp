// WIREBOX_RECORD in the built programs: a GIF of every shown picture, whole however the run ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/gif_check.h"
#include "support/gif_read.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `count` of cuberot's keys, turning and moving, each arrow two codes; Down changes nothing.
std::string cuberot_keys(int count) {
    const std::vector<std::string> keys{{"\0H", 2}, {"\0K", 2}, "a", "s", {"\0P", 2},
                                        {"\0M", 2}, "w",        "z", "s", {"\0H", 2}};
    std::string codes;
    for (int i = 0; i < count; ++i) {
        codes += keys[i % keys.size()];
    }
    return codes;
}

// Each frame of a headless run lasts one key delay.
constexpr int key_delay_cs = 40;

TEST(Recording, AHeadlessRunGivesOneFramePerShownPictureHoweverItEnds) {
    const struct {
        const char* name;
        std::string keys;
        int status;
        const char* capture;
        const char* key_delay_ms;
        int delay_cs;
    } cases[] = {
        {"space ends it", cuberot_keys(59) + " ", 0, "", "", 40},
        {"the input ends", cuberot_keys(60), 3, "", "", 40},
        {"raw, keys 250 ms apart", cuberot_keys(59) + " ", 0, "raw", "250", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const fs::path gif = scratch / "session.gif";
        const ProcessResult run = run_program("cuberot", c.keys,
                                              {{"WIREBOX_DISPLAY", "headless"},
                                               {"WIREBOX_SNAPSHOTS", (scratch / "shots").string()},
                                               {"WIREBOX_RECORD", gif.string()},
                                               {"WIREBOX_CAPTURE", c.capture},
                                               {"WIREBOX_KEY_DELAY_MS", c.key_delay_ms}});
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::vector<Page> shown = distinct_pictures(scratch / "shots");
        EXPECT_GT(shown.size(), 40u) << "most keys change the picture";
        const GifMovie movie = read_gif(gif.string());
        expect_frames_are(movie, shown, c.delay_cs, c.delay_cs);
        EXPECT_EQ(movie.width, *c.capture != '\0' ? 640 : 1400);
        EXPECT_EQ(movie.aspect_byte, *c.capture != '\0' ? 32 : 0);
    }
}

// Killed while it waits for more keys: the frames of every picture shown so far, whole.
// boxgrow draws its ninth picture after the eighth key and ends: the recording ends on it, as
// the snapshots do.
TEST(Recording, EndsOnTheFinalPictureOfTheRun) {
    Scratch scratch;
    const fs::path gif = scratch / "boxgrow.gif";
    const ProcessResult run = run_program("boxgrow", "12345678",
                                          {{"WIREBOX_DISPLAY", "headless"},
                                           {"WIREBOX_SNAPSHOTS", (scratch / "shots").string()},
                                           {"WIREBOX_RECORD", gif.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Page> shown = distinct_pictures(scratch / "shots");
    EXPECT_EQ(shown.size(), 9u) << "a picture at each of the eight key waits, and the final one";
    expect_frames_are(read_gif(gif.string()), shown, key_delay_cs, key_delay_cs);
}

TEST(Recording, IsWholeWhenTheRunEndsBySigtermInTheMiddle) {
    Scratch scratch;
    const fs::path gif = scratch / "session.gif";
    const fs::path shots = scratch / "shots";
    int input = -1;
    const pid_t pid = start_child_with_input(bin_path("cuberot"),
                                             {{"WIREBOX_DISPLAY", "headless"},
                                              {"WIREBOX_SNAPSHOTS", shots.string()},
                                              {"WIREBOX_RECORD", gif.string()}},
                                             input);
    ASSERT_GT(pid, 0);
    const std::string keys = cuberot_keys(30);
    ASSERT_EQ(write(input, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    // One snapshot per code read and the first picture: then it waits for the 31st key.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (finished_snapshots(shots).size() < keys.size() + 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_child(pid).status, 128 + SIGTERM);
    close(input);
    expect_frames_are(read_gif(gif.string()), distinct_pictures(shots), key_delay_cs, key_delay_cs);

    // At any moment of a busy run after its first picture: a whole GIF, however many frames it
    // got to. (Until the first frame is whole the name holds the earlier file, or an empty one.)
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 30'000);
    const std::string many = cuberot_keys(3000);
    for (int i = 0; i < 12; ++i) {
        const fs::path busy_gif = scratch / ("busy" + std::to_string(i) + ".gif");
        const pid_t busy = start_child_with_input(
            bin_path("cuberot"),
            {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_RECORD", busy_gif.string()}}, input);
        ASSERT_GT(busy, 0);
        (void)!write(input, many.data(), many.size());
        const auto first_frame = std::chrono::steady_clock::now() + 20s;
        const auto has_a_frame = [&] {
            std::error_code missing;
            const auto size = fs::file_size(busy_gif, missing);
            return !missing && size > 0;
        };
        while (!has_a_frame() && std::chrono::steady_clock::now() < first_frame) {
            std::this_thread::sleep_for(100us);
        }
        const int delay = delay_us(random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(busy, SIGTERM);
        wait_for_child(busy);
        close(input);
        const GifMovie movie = read_gif(busy_gif.string());
        EXPECT_TRUE(movie.ok) << "seed " << seed << ", " << delay << " us: " << movie.error;
    }
}

TEST(Recording, ARunThatShowsNothingLeavesNoFile) {
    Scratch scratch;
    const fs::path gif = scratch / "s.gif";
    const ProcessResult run = run_program("cuberot", " ",
                                          {{"WIREBOX_DISPLAY", "window"},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"WIREBOX_RECORD", gif.string()}});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(fs::exists(gif));
}

}  // namespace
}  // namespace wirebox::test
