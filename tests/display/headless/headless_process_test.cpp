// The platform as a user meets it: a built program, its environment, its standard streams.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pixels/palette.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> no_display = {
    {"WIREBOX_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"WIREBOX_SNAPSHOTS", ""}};

// A plain key, no input at all and an arrow key's escape sequence must all give the same result.
// The empty case shows that end of input also ends the wait.
TEST(FailurePath, NoDisplayGivesTheTwoLinesWaitsForAKeyAndExitsOne) {
    for (const std::string input : {"x", "", "\x1b[A"}) {
        const auto result = run_program("boxmove", input, no_display);
        EXPECT_EQ(result.out,
                  "Graphics error: Graphics hardware not detected\nPress any key to halt:");
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("boxmove: no display: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("WIREBOX_DISPLAY=headless"), std::string::npos) << result.err;
    }
}

TEST(Headless, EndOfInputClosesTheModeAndExitsThree) {
    auto env = no_display;
    env["WIREBOX_DISPLAY"] = "headless";
    // This input has no closing space, unlike the runs below that exit 0. Both keys are used up,
    // and the next wait meets the end of input, which gives status 3.
    const auto result = run_program("boxmove", "MM", env);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "boxmove: keyboard input ended\n");
    // The message went to the console grid, never to the real standard output.
    EXPECT_EQ(result.out, "");
}

class Snapshots : public ::testing::Test {
  protected:
    // Where snapshots work, `keys` gives one picture per byte plus one at the end, if its last
    // byte is the space that quits.
    ProcessResult run(const std::string& keys, const fs::path& dir) {
        auto env = no_display;
        env["WIREBOX_DISPLAY"] = "headless";
        env["WIREBOX_SNAPSHOTS"] = dir.string();
        return run_program("boxmove", keys, env);
    }
    Scratch scratch;
};

TEST_F(Snapshots, OneIndexedPicturePerKeyWaitAndOneAtTheEnd) {
    const fs::path dir = scratch / "nested" / "shots";  // made when missing
    const auto result = run("0M ", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Three keys mean three waits, and the end adds a fourth picture: 0, M and space make 00000001
    // to 00000004, so a 00000005 would be one too many.
    for (const char* name : {"00000001.png", "00000002.png", "00000003.png", "00000004.png"}) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "00000005.png"));

    const auto first = read_png(dir / "00000001.png");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.palette_size, 16);
    EXPECT_EQ(first.bit_depth, 4);  // the least that holds 16 colours
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(first.palette[i], palette_rgb[i]) << i;
    }
    // The viewport starts at (50, 50), so its points are written as 50 plus an offset. Colour 11
    // at (50, 50) and 0 at (49, 49) pin its corner to the exact pixel.
    EXPECT_EQ(pixel(first.pixels, 50 + 170, 50 + 100), 12);
    EXPECT_EQ(pixel(first.pixels, 50, 50), 11);
    EXPECT_EQ(pixel(first.pixels, 49, 49), 0);
    EXPECT_FALSE(first.has_phys);

    const auto after_zero = read_png(dir / "00000002.png");
    EXPECT_TRUE(after_zero.pixels == first.pixels);  // the lead 0 changes nothing
    const auto moved = read_png(dir / "00000003.png");
    EXPECT_EQ(pixel(moved.pixels, 50 + 170, 50 + 150), 0);
    EXPECT_EQ(pixel(moved.pixels, 50 + 173, 50 + 150), 12);
    EXPECT_TRUE(read_png(dir / "00000004.png").pixels == moved.pixels);
}

TEST_F(Snapshots, AnEarlierSnapshotIsReplacedButASymlinkIsNeverFollowed) {
    const fs::path dir = scratch / "shots";
    fs::create_directories(dir);
    // Not a PNG, so reading it successfully after the run proves that the file was written anew.
    std::ofstream(dir / "00000001.png") << "old";
    const fs::path victim = scratch / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, dir / "00000002.png");

    const auto result = run("M ", dir);
    EXPECT_EQ(result.status, 0);  // the program goes on without snapshots
    EXPECT_TRUE(read_png(dir / "00000001.png").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "00000002.png"));
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    // The refused second picture stops snapshots for the rest of the run: the third name is free,
    // yet nothing is written there.
    EXPECT_FALSE(fs::exists(dir / "00000003.png"));
    EXPECT_NE(result.err.find("\"00000002.png\" exists and is not a regular file"),
              std::string::npos)
        << result.err;
}

TEST_F(Snapshots, ADirectoryHoldsOneRunAndOnlyItsOwnFilesAreRemoved) {
    const fs::path dir = scratch / "shots";
    ASSERT_EQ(run("MKMK ", dir).status, 0);
    ASSERT_TRUE(fs::exists(dir / "00000006.png"));
    std::ofstream(dir / "0007.png") << "from an earlier version";
    std::ofstream(dir / ".00000003.png.99999.partial") << "left by a killed run";
    // Near misses of a snapshot's name: two digits, another ending, a suffix after .png, a leading
    // dot without .partial. All must survive the next run.
    const std::vector<std::string> kept = {"12.png", "notes.txt", "0001.png.bak", ".0001.png"};
    for (const std::string& name : kept) {
        std::ofstream(dir / name) << "the user's";
    }
    const fs::path victim = scratch / "victim.png";
    std::ofstream(victim) << "keep me";
    // The link and the directory have full snapshot names but are not regular files, so they must
    // stay. The next run makes three pictures and never reaches numbers 9 and 10.
    fs::create_symlink(victim, dir / "00000009.png");
    fs::create_directory(dir / "00000010.png");

    const auto result = run("M ", dir);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    // Pictures 4 to 6 of the first run must be gone, as must 0007.png and the partial file.
    // Comparing whole lists catches a leftover as well as a wrong removal.
    std::vector<std::string> expected = {"00000001.png", "00000002.png", "00000003.png",
                                         "00000009.png", "00000010.png"};
    expected.insert(expected.end(), kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(fs::is_symlink(dir / "00000009.png"));
    EXPECT_TRUE(fs::exists(victim));
}

TEST_F(Snapshots, AnUnusableDirectoryIsToldOnceAndTheProgramGoesOn) {
    const fs::path file = scratch / "plain-file";
    std::ofstream(file) << "x";
    // A plain file stands where a parent directory is needed, so `shots` cannot be made. Four
    // pictures would be due, yet only one line may be reported.
    const auto result = run("MK ", file / "shots");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("boxmove: snapshots to "), std::string::npos) << result.err;
}

}  // namespace
}  // namespace wirebox::test
