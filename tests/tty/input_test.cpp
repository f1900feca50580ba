// What a read of standard input says when its bytes stop: a pipe's end, a terminal's hangup, and
// a non-blocking descriptor with nothing in it, read after a poll or without one.
#include "tty/input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

namespace wirebox {
namespace {

// The descriptor a case reads from, made on standard input's number for the case.
struct OnStandardInput {
    explicit OnStandardInput(int fd) : saved(dup(STDIN_FILENO)) {
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
    ~OnStandardInput() {
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
    int saved;
};

int pipe_holding(const std::string& bytes, bool writer_stays, bool non_blocking) {
    int ends[2];
    EXPECT_EQ(pipe2(ends, non_blocking ? O_NONBLOCK : 0), 0);
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (!writer_stays) {
        close(ends[1]);
    }
    // A writer that stays is left open until the process ends, so that the pipe does not end.
    return ends[0];
}

int hung_up_terminal() {
    int master = -1;
    int slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    close(master);
    return slave;
}

struct Case {
    const char* name;
    std::function<int()> make;
    StandardInput input;
    bool ended;
    size_t count;
    std::string why;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ReadStandardInput : public testing::TestWithParam<Case> {};

TEST_P(ReadStandardInput, SaysWhyTheBytesStopped) {
    const Case& c = GetParam();
    const OnStandardInput on(c.make());
    uint8_t bytes[4] = {};
    const InputRead got = read_standard_input(bytes, c.input);
    EXPECT_EQ(got.ended, c.ended);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.why, c.why);
}

const StandardInput terminal{.raw_terminal = true, .polled = true, .name = "the terminal"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStandardInput,
    testing::Values(
        Case{"bytes_waiting", [] { return pipe_holding("ab", true, false); }, {}, false, 2, ""},
        Case{"bytes_before_the_end",
             [] { return pipe_holding("abcdef", false, false); },
             {},
             false,
             4,
             ""},
        Case{"a_pipe_ends", [] { return pipe_holding("", false, false); }, {}, true, 0, ""},
        Case{"a_terminal_hangs_up", hung_up_terminal, terminal, true, 0, "the terminal hung up"},
        Case{"nothing_yet_after_poll", [] { return pipe_holding("", true, true); }, terminal, false,
             0, ""},
        Case{"nothing_yet_without_poll",
             [] { return pipe_holding("", true, true); },
             {},
             true,
             0,
             "standard input could not be read: Resource temporarily unavailable"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wirebox
