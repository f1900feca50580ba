// The programs in a hostile environment: snapshots into directories they cannot or must not
// write, and standard input that ends or is closed before the first key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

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
    EXPECT_EQ(result.err.rfind("wirebox: snapshots to " + dir.string() + " stopped: ", 0), 0u)
        << result.err;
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
        EXPECT_EQ(result.err, "wirebox: keyboard input ended\n") << program;
        EXPECT_EQ(result.out, "") << program;
    }
}

// Runs `program` headless with no standard input at all; returns its status and standard error.
std::pair<int, std::string> run_without_stdin(const std::string& program, const fs::path& shots) {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) {
        return {-1, ""};
    }
    const std::string path = bin_path(program);
    const pid_t pid = fork();
    if (pid == 0) {
        close(STDIN_FILENO);
        dup2(err[1], STDERR_FILENO);
        setenv("WIREBOX_DISPLAY", "headless", 1);
        setenv("WIREBOX_SNAPSHOTS", shots.c_str(), 1);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(err[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

// With standard input closed, the snapshot directory must not become the keyboard.
TEST(StandardInput, ClosedIsToldAsSuchAndNoFileIsReadAsKeys) {
    Scratch scratch;
    for (const char* program : programs) {
        const fs::path shots = scratch / program;
        const auto [status, err] = run_without_stdin(program, shots);
        EXPECT_EQ(status, 3) << program;
        EXPECT_EQ(err, "wirebox: keyboard input ended: standard input is closed\n") << program;
        EXPECT_TRUE(fs::exists(shots / "00000001.png")) << program;
    }
}

}  // namespace
}  // namespace wirebox::test
