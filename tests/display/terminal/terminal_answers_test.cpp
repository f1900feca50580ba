// The terminal's answers to what the program asks at its start, as a terminal of the test's own
// gives them: whatever sixel limit it reports, the program shows a picture and goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_program.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

// boxmove on a 120 x 40 terminal that calls itself xterm, whose answers the test types.
PtyOptions xterm_120_by_40() {
    PtyOptions options;
    options.columns = 120;
    options.rows = 40;
    options.env = {{"WIREBOX_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}};
    return options;
}

// The space bar ends it with status 0.
void space_ends(PtyProgram& boxmove) {
    boxmove.type(" ");
    int status = -1;
    ASSERT_TRUE(boxmove.wait_exit(20s, status));
    EXPECT_EQ(status, 0) << boxmove.errors();
}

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
        PtyProgram boxmove("boxmove", xterm_120_by_40());
        // The status request is the last question.
        ASSERT_TRUE(boxmove.wait_for_output("\x1b[5n"));
        const size_t asked = boxmove.output().size();
        boxmove.type("\x1b[?63;1;4c\x1b[?2;0;" + c.geometry + "S\x1b[0n");
        ASSERT_TRUE(boxmove.wait_for_output(c.sixel ? "\x1bP" : "\xE2\xA0", asked))
            << boxmove.errors();
        ASSERT_NO_FATAL_FAILURE(space_ends(boxmove));
    }
}

// The widest sixel image written at or after `from`, from its raster attributes; 0 for none.
int widest_sixel_after(const std::string& output, size_t from) {
    const std::string start = "\x1bP0;1;0q\"1;1;";
    int widest = 0;
    for (size_t at = output.find(start, from); at != std::string::npos;
         at = output.find(start, at + 1)) {
        widest = std::max(widest, std::atoi(output.c_str() + at + start.size()));
    }
    return widest;
}

// xterm's limit is its window's size: after the window grew, the program asks again and the
// picture grows with the answer.
TEST(TerminalAnswers, TheSixelLimitIsAskedAgainAfterAResize) {
    PtyProgram boxmove("boxmove", xterm_120_by_40());
    ASSERT_TRUE(boxmove.wait_for_output("\x1b[5n"));
    size_t asked = boxmove.output().size();
    boxmove.type("\x1b[?63;1;4c\x1b[?2;0;600;390S\x1b[0n");
    ASSERT_TRUE(boxmove.wait_for_output("\x1b\\", asked)) << boxmove.errors();
    const int first = widest_sixel_after(boxmove.output(), asked);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 600);

    asked = boxmove.output().size();
    boxmove.resize(121, 40);
    ASSERT_TRUE(boxmove.wait_for_output("\x1b[?2;1;0S", asked)) << boxmove.errors();
    asked = boxmove.output().size();
    boxmove.type("\x1b[?2;0;1210;800S");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (widest_sixel_after(boxmove.output(), asked) <= 600 &&
           std::chrono::steady_clock::now() < deadline) {
        boxmove.wait_for_output("\x1b\\", boxmove.output().size(), 200ms);
    }
    EXPECT_GT(widest_sixel_after(boxmove.output(), asked), 600) << "first " << first;
    ASSERT_NO_FATAL_FAILURE(space_ends(boxmove));
}

}  // namespace
}  // namespace wirebox::test
