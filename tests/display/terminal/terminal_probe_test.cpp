// Asking the terminal whether it speaks sixel, with its answers (and a user's keys) scripted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/terminal/probe.h"

namespace wirebox {
namespace {

// Scripts a terminal through two pipes, one carrying its answers to the probe and one carrying the
// probe's requests back. Each case loads its whole answer before the probe runs, then compares the
// sixel support found, the bytes left over as keys and the last request sent. A second test leaves
// the terminal silent, so the probe has to give up by itself.
struct Answer {
    const char* what;
    std::string terminal_sends;
    bool sixel;
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits; that case expects 1 << 20, or
    // 1048576, for both sides.
    int max_width_px;
    int max_height_px;
    std::string keys;  // what is handed on as input
};

TEST(TerminalProbe, ReadsTheAnswersAndHandsOnEverythingElse) {
    const std::string status = "\x1b[0n";
    const std::vector<Answer> answers = {
        {"xterm as a VT340", "\x1b[?63;1;2;4;6;9;15;16;22;28c\x1b[?2;0;1000;1000S" + status, true,
         1000, 1000, ""},
        {"xterm as itself", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c" + status, false, 0, 0, ""},
        {"attribute 4 only as part of 14 or 40", "\x1b[?62;14;40c" + status, false, 0, 0, ""},
        {"a geometry request that failed", "\x1b[?62;4c\x1b[?2;3;0S" + status, true, 0, 0, ""},
        {"numbers past 2^32 stop rather than wrap", "\x1b[?2;0;4294967297;99999999999S" + status,
         false, 1 << 20, 1 << 20, ""},
        {"a limit of nothing is a limit", "\x1b[?2;0;0;5S" + status, false, 0, 5, ""},
        {"only the status report", status, false, 0, 0, ""},
        {"keys typed before, between and after the answers",
         "q\x1b[A"
         "\x1b[?62;4c"
         "x" +
             status + "\x1bOB",
         true, 0, 0, "q\x1b[Ax\x1bOB"},
    };
    for (const Answer& answer : answers) {
        int to_program[2], from_program[2];
        ASSERT_EQ(pipe(to_program), 0);
        ASSERT_EQ(pipe(from_program), 0);
        // Written before the probe asks, since one thread plays both sides; the few bytes fit in
        // the pipe's buffer, so this does not block.
        ASSERT_EQ(write(to_program[1], answer.terminal_sends.data(), answer.terminal_sends.size()),
                  static_cast<ssize_t>(answer.terminal_sends.size()));
        std::string keys;
        const SixelSupport got = terminal_sixel_support(to_program[0], from_program[1], 2000, keys);
        // Whatever was left unread after the status report is someone's key too.
        char rest[64];
        // With the write end still open, the loop below would block once the pipe was empty
        // instead of reading 0.
        close(to_program[1]);
        for (ssize_t n; (n = read(to_program[0], rest, sizeof rest)) > 0;) {
            // Appending keeps typing order: in the last case the Down key's \x1bOB follows the
            // status report and must come after q, Up and x.
            keys.append(rest, static_cast<size_t>(n));
        }
        close(from_program[1]);
        std::string asked;
        for (ssize_t n; (n = read(from_program[0], rest, sizeof rest)) > 0;) {
            asked.append(rest, static_cast<size_t>(n));
        }
        close(to_program[0]);
        close(from_program[0]);
        EXPECT_EQ(got.sixel, answer.sixel) << answer.what;
        EXPECT_EQ(got.max_width_px, answer.max_width_px) << answer.what;
        EXPECT_EQ(got.max_height_px, answer.max_height_px) << answer.what;
        EXPECT_EQ(keys, answer.keys) << answer.what;
        EXPECT_EQ(asked.back(), 'n') << answer.what << ": the status request comes last";
    }
}

TEST(TerminalProbe, ATerminalThatNeverAnswersCostsOnlyTheWait) {
    int to_program[2], from_program[2];
    ASSERT_EQ(pipe(to_program), 0);
    ASSERT_EQ(pipe(from_program), 0);
    std::string keys;
    // Nothing is written and to_program[1] stays open, so the probe sees silence, not end of
    // input, and must return once its wait of 50 runs out.
    const SixelSupport got = terminal_sixel_support(to_program[0], from_program[1], 50, keys);
    EXPECT_FALSE(got.sixel);
    EXPECT_TRUE(keys.empty());
    for (const int fd : {to_program[0], to_program[1], from_program[0], from_program[1]}) {
        close(fd);
    }
}

}  // namespace
}  // namespace wirebox
