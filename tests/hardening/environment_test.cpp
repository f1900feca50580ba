// The programs in a hostile environment: snapshots into directories they cannot or must not
// write, and standard input that ends or is closed before the first key.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;

const char* const programs[] = {"cuberot", "boxgrow", "boxscale", "boxfaces", "boxmove"};

std::string contents(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ProcessResult run_with_snapshots(const fs::path& dir) {
    return run_program("boxmove", "MK ",
                       {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir.string()}});
}

// The program goes on without pictures and says so once, naming the directory.
void expect_told_once(const ProcessResult& result, const fs::path& dir) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("boxmove: snapshots to \"" + dir.string() + "\" stopped: ", 0), 0u)
        << result.err;
}

TEST(SnapshotPlaces, ANameWithControlCharactersIsQuotedOnOneLine) {
    Scratch scratch;
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"two\nlines", "two\\nlines"},
        {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
        {"quote\"d", "quote\\\"d"},
    };
    for (const auto& c : cases) {
        std::ofstream(scratch / c.name) << "a plain file, not a directory";
        const ProcessResult result = run_with_snapshots(scratch / c.name / "shots");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        const std::string shown = '"' + scratch.path().string() + "/" + c.shown + "/shots\"";
        EXPECT_EQ(result.err.rfind("boxmove: snapshots to " + shown + " stopped: ", 0), 0u)
            << result.err;
    }
}

TEST(SnapshotPlaces, ADirectoryThatCannotBeWrittenIsToldAndLeftAsItWas) {
    Scratch scratch;
    // Root writes anywhere a mode bit forbids; nobody creates files in /proc.
    std::vector<fs::path> read_only = {"/proc/self"};
    if (geteuid() != 0) {
        const fs::path dir = scratch / "read-only";
        fs::create_directories(dir);
        std::ofstream(dir / "00000001.png") << "earlier";
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        read_only.push_back(dir);
    }
    for (const fs::path& dir : read_only) {
        expect_told_once(run_with_snapshots(dir), dir);
    }
    if (read_only.size() > 1) {
        EXPECT_EQ(contents(read_only[1] / "00000001.png"), "earlier");
    }
}

TEST(SnapshotPlaces, ASymlinkedDirectoryIsFollowedOneToNowhereIsTold) {
    Scratch scratch;
    const fs::path target = scratch / "target";
    fs::create_directories(target);
    fs::create_symlink(target, scratch / "link");
    const ProcessResult followed = run_with_snapshots(scratch / "link");
    EXPECT_EQ(followed.status, 0);
    EXPECT_EQ(followed.err, "");
    EXPECT_TRUE(fs::exists(target / "00000004.png"));

    fs::create_symlink(scratch / "missing", scratch / "dangling");
    fs::create_symlink(scratch / "loop-b", scratch / "loop-a");
    fs::create_symlink(scratch / "loop-a", scratch / "loop-b");
    for (const char* name : {"dangling", "loop-a"}) {
        expect_told_once(run_with_snapshots(scratch / name), scratch / name);
    }
    EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST(StandardInput, EndingBeforeTheFirstKeyEndsEveryProgramWithStatusThree) {
    for (const char* program : programs) {
        const ProcessResult result =
            run_program(program, "", {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", ""}});
        EXPECT_EQ(result.status, 3) << program;
        EXPECT_EQ(result.err, std::string(program) + ": keyboard input ended\n") << program;
        EXPECT_EQ(result.out, "") << program;
    }
}

// Runs `program` headless with no standard input at all; returns its status and standard error.
std::pair<int, std::string> run_without_stdin(const std::string& program, const fs::path& shots) {
    const ProcessResult result =
        run_child(bin_path(program), "",
                  {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", shots.string()}},
                  ChildOutput::keep, ChildInput::closed);
    return {result.status, result.err};
}

// With standard input closed, the snapshot directory must not become the keyboard.
TEST(StandardInput, ClosedIsToldAsSuchAndNoFileIsReadAsKeys) {
    Scratch scratch;
    for (const char* program : programs) {
        const fs::path shots = scratch / program;
        const auto [status, err] = run_without_stdin(program, shots);
        EXPECT_EQ(status, 3) << program;
        EXPECT_EQ(err, std::string(program) + ": keyboard input ended: standard input is closed\n")
            << program;
        EXPECT_TRUE(fs::exists(shots / "00000001.png")) << program;
    }
}

// Starts headless boxmove with snapshots into `shots` and its standard input a pipe that stays
// open, so that it runs until told otherwise; `close_fds` are closed in it before the start.
pid_t start_boxmove(const fs::path& shots, int& input, const std::vector<int>& close_fds = {}) {
    return start_child_with_input(
        bin_path("boxmove"),
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", shots.string()}}, input, close_fds);
}

int wait_status(pid_t pid) {
    return wait_for_child(pid).status;
}

bool is_partial(const std::string& name) {
    return name.starts_with(".") && name.ends_with(".partial");
}

// Every picture in `dir` is whole; returns the names of the partial files there.
std::vector<std::string> expect_whole_pictures(const fs::path& dir, const std::string& context) {
    std::vector<std::string> partial;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (is_partial(name)) {
            partial.push_back(name);
        } else {
            EXPECT_TRUE(name.ends_with(".png")) << context << ": " << name;
            EXPECT_TRUE(read_png(entry.path().string()).ok)
                << context << ": " << name << " (" << entry.file_size() << " bytes)";
        }
    }
    return partial;
}

TEST(Killed, APictureIsWholeOrAbsentAndTheNextRunClearsWhatAKillLeft) {
    Scratch scratch;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 40'000);
    std::string keys;
    for (int i = 0; i < 2000; ++i) {
        keys += "MK";
    }
    int runs = 0;
    for (const int signal : {SIGTERM, SIGKILL}) {
        for (int i = 0; i < 25; ++i) {
            const fs::path shots = scratch / ("run" + std::to_string(runs++));
            int input = -1;
            const pid_t pid = start_boxmove(shots, input);
            ASSERT_GT(pid, 0);
            (void)!write(input, keys.data(), keys.size());
            const int delay = delay_us(random);
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            kill(pid, signal);
            wait_status(pid);
            close(input);
            if (fs::exists(shots)) {
                expect_whole_pictures(shots, "seed " + std::to_string(seed) + ", signal " +
                                                 std::to_string(signal) + " after " +
                                                 std::to_string(delay) + " us");
            }
        }
    }
    // A run that ends as it should leaves no partial file, its own or an earlier one's.
    for (int i = 0; i < runs; ++i) {
        const fs::path shots = scratch / ("run" + std::to_string(i));
        const ProcessResult ended = run_program(
            "boxmove", "MK ", {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", shots}});
        ASSERT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(expect_whole_pictures(shots, "after a normal end"), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(shots / "00000004.png"));
        EXPECT_FALSE(fs::exists(shots / "00000005.png"));
    }
}

// Were 1 and 2 left closed, the snapshot directory and the pictures would take their numbers, and
// text meant for the user would land in a picture (or, in the window, in the X connection).
TEST(StandardStreams, ClosedOutputAndErrorAreHeldOpenOnDevNull) {
    Scratch scratch;
    const fs::path shots = scratch / "shots";
    int input = -1;
    const pid_t pid = start_boxmove(shots, input, {STDOUT_FILENO, STDERR_FILENO});
    ASSERT_GT(pid, 0);
    // The first picture is written at initgraph, before the first key wait.
    for (int i = 0; i < 1000 && !fs::exists(shots / "00000001.png"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const char* fd : {"1", "2"}) {
        std::error_code error;
        EXPECT_EQ(fs::read_symlink(fds / fd, error), "/dev/null") << "fd " << fd << ": " << error;
    }
    (void)!write(input, "M ", 2);
    close(input);
    EXPECT_EQ(wait_status(pid), 0);
    EXPECT_EQ(expect_whole_pictures(shots, "closed output"), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(shots / "00000003.png"));
}

}  // namespace
}  // namespace wirebox::test
