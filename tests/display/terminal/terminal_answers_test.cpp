// The terminal's answers to what the program asks at its start, as a terminal of the test's own
// gives them: whatever sixel limit it reports, the program shows a picture and goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pty_program.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

TEST(TerminalAnswers, AnySixelLimitGivesAPictureAndNeverACrash) {
    struct Case {
        const char* what;
        std::string geometry;  // width;height as the terminal reports them
        bool sixel;            // else Braille dots
    };
    const std::vector<Case> cases = {
        {"no height", "640;0", false},
        {"one row", "640;1", false},
        {"five rows", "640;5", false},
        {"no width", "0;480", false},
        {"one band", "640;6", true},
        {"one pixel wide", "1;480", false},
        {"wrapping past 2^32 to 1", "4294967297;4294967297", true},
        {"huge", "99999999999999999999;99999999999999999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions options;
        options.columns = 120;
        options.rows = 40;
        options.env = {{"WIREBOX_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}};
        PtyProgram boxmove("boxmove", options);
        // The status request is the last question.
        ASSERT_TRUE(boxmove.wait_for_output("\x1b[5n"));
        const size_t asked = boxmove.output().size();
        boxmove.type("\x1b[?63;1;4c\x1b[?2;0;" + c.geometry + "S\x1b[0n");
        ASSERT_TRUE(boxmove.wait_for_output(c.sixel ? "\x1bP" : "\xE2\xA0", asked))
            << boxmove.errors();
        boxmove.type(" ");
        int status = -1;
        ASSERT_TRUE(boxmove.wait_exit(20s, status));
        EXPECT_EQ(status, 0) << boxmove.errors();
    }
}

}  // namespace
}  // namespace wirebox::test
