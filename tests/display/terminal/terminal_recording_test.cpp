// WIREBOX_RECORD in the terminal: the pictures it showed, as long as each was shown, whole however
// the run ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pty_program.h"
#include "support/files.h"
#include "support/gif_check.h"
#include "support/gif_read.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int count_in(const fs::path& dir) {
    return static_cast<int>(finished_snapshots(dir).size());
}

TEST(TerminalRecording, HoldsEveryShownPictureHoweverTheRunEnds) {
    enum class End { space, sigterm, hangup };
    const struct {
        const char* name;
        End end;
        int status;
    } cases[] = {{"space", End::space, 0},
                 {"SIGTERM", End::sigterm, 128 + SIGTERM},
                 {"the terminal hangs up", End::hangup, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const fs::path shots = scratch / "shots";
        const fs::path gif = scratch / "session.gif";
        PtyOptions options;
        options.env = {{"WIREBOX_DISPLAY", "terminal"},
                       {"TERM", "xterm-256color"},
                       {"WIREBOX_SNAPSHOTS", shots.string()},
                       {"WIREBOX_RECORD", gif.string()}};
        PtyProgram boxmove("boxmove", options);
        ASSERT_TRUE(within(20s, [&] { return count_in(shots) == 1; }));
        // Right, Up (two codes each) and x (which changes nothing), 50 ms apart: a snapshot at
        // each code's key wait.
        int waits = 1;
        for (const auto& [key, codes] : {std::pair{"\x1b[C", 2}, {"\x1b[A", 2}, {"x", 1}}) {
            std::this_thread::sleep_for(50ms);
            boxmove.type(key);
            waits += codes;
            ASSERT_TRUE(within(20s, [&] { return count_in(shots) >= waits; }));
        }
        std::this_thread::sleep_for(100ms);
        switch (c.end) {
            case End::space:
                boxmove.type(" ");
                break;
            case End::sigterm:
                kill(boxmove.pid(), SIGTERM);
                break;
            case End::hangup:
                boxmove.hang_up();
                break;
        }
        int status = -1;
        ASSERT_TRUE(boxmove.wait_exit(20s, status));
        EXPECT_EQ(status, c.status) << boxmove.errors();

        const std::vector<Page> shown = distinct_pictures(shots);
        ASSERT_EQ(shown.size(), 3u) << "the first picture, and one for each arrow";
        // Each was on the screen for at least the 50 ms before the next key.
        ASSERT_NO_FATAL_FAILURE(expect_frames_are(read_gif(gif.string()), shown, 5, 500));
    }
}

}  // namespace
}  // namespace wirebox::test
