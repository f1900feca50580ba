// WIREBOX_HOLD=on in the terminal: the final picture stays after the program's end, until a key;
// a signal still ends the program by that signal, the terminal given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "pty_program.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

// Leaves the alternate screen, so the output lacks it while the picture is still up.
constexpr std::string_view leave_screen = "\x1b[?1049l";

TEST(TerminalHold, TheFinalPictureStaysUntilAKeyOrASignal) {
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "a key" : "SIGTERM");
        const Scratch scratch;
        PtyOptions options;
        options.env = {{"WIREBOX_DISPLAY", "terminal"},
                       {"WIREBOX_HOLD", "on"},
                       {"WIREBOX_SNAPSHOTS", (scratch / "shots").string()}};
        PtyProgram program("boxgrow", options);
        // Raw mode must come first: keys typed while the terminal is cooked would wait there for a
        // line's end.
        ASSERT_TRUE(within(20s, [&] { return !cooked(program.settings()); }));
        // One picture comes before any key and one after each of the eight, so the last snapshot
        // is number 9.
        program.type("12345678");
        ASSERT_TRUE(within(20s, [&] {
            return std::filesystem::exists(scratch / "shots/00000009.png");
        })) << "boxgrow's final snapshot, taken before the hold";
        int status = -1;
        // Here the wait has to run out: an exit within these 500 ms means that the hold did not
        // work.
        EXPECT_FALSE(program.wait_exit(500ms, status)) << "it ended at once";
        EXPECT_EQ(program.output().find(leave_screen), std::string::npos);
        if (by_key) {
            program.type("x");
        } else {
            kill(program.pid(), SIGTERM);
        }
        ASSERT_TRUE(program.wait_exit(10s, status));
        // A key leaves the program's own status, 0; SIGTERM, signal 15, gives 128 + 15 = 143.
        EXPECT_EQ(status, by_key ? 0 : 128 + SIGTERM) << program.errors();
        EXPECT_TRUE(program.wait_for_output(leave_screen)) << "the earlier screen is back";
        EXPECT_TRUE(cooked(program.settings()));
    }
}

}  // namespace
}  // namespace wirebox::test
