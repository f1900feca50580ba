// Every way a program on a terminal can be ended, stopped or cut off: the terminal comes back as
// it was, and the program ends the way the signal or the hangup says. Each program runs on a
// pseudo-terminal of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view enter_screen = "\x1b[?1049h";
constexpr std::string_view leave_screen = "\x1b[?1049l";

// The three ways a program takes the terminal for its keys.
enum class Path { terminal_display, headless_display, halt_prompt };

std::string name_of(Path path) {
    switch (path) {
        case Path::terminal_display:
            return "TerminalDisplay";
        case Path::headless_display:
            return "HeadlessDisplay";
        default:
            return "HaltPrompt";
    }
}

void PrintTo(Path path, std::ostream* out) {
    *out << name_of(path);
}

PtyOptions options_for(Path path) {
    PtyOptions options;
    switch (path) {
        case Path::terminal_display:
            options.env = {{"WIREBOX_DISPLAY", "terminal"}};
            break;
        case Path::headless_display:
            options.env = {{"WIREBOX_DISPLAY", "headless"}};
            break;
        case Path::halt_prompt:
            // No window system: "Graphics error", then "Press any key to halt:".
            options.env = {{"WIREBOX_DISPLAY", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
            break;
    }
    return options;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Waits until the program has the terminal for its keys (and, for the terminal display, its
// first picture is out).
bool waits_for_keys(const PtyProgram& program, Path path) {
    if (path == Path::terminal_display &&
        (!program.wait_for_output(enter_screen) ||
         !program.wait_for_output("\x1b[?2026l", program.output().find(enter_screen)))) {
        return false;
    }
    return within(20s, [&] { return !cooked(program.settings()); });
}

// The key that ends boxmove on each path (the halt prompt takes any key).
constexpr std::string_view end_key = " ";

struct SignalCase {
    Path path;
    int signal_number;
};

void PrintTo(const SignalCase& param, std::ostream* out) {
    *out << name_of(param.path) << " SIG" << sigabbrev_np(param.signal_number);
}

std::string signal_case_name(const testing::TestParamInfo<SignalCase>& info) {
    return name_of(info.param.path) + "_" + sigabbrev_np(info.param.signal_number);
}

class EndingSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, GivesTheTerminalBackThenEndsByIt) {
    const auto [path, signal_number] = GetParam();
    PtyOptions options = options_for(path);
    // The signals are sent, not faults: a sanitizer's own report of them is not what is tested.
    options.env["ASAN_OPTIONS"] = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
    PtyProgram program("boxmove", options);
    ASSERT_TRUE(waits_for_keys(program, path)) << program.output() << program.errors();
    const size_t shown = program.output().size();
    kill(program.pid(), signal_number);
    int status = 0;
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, 128 + signal_number) << "ended by the signal, as it would have been";
    EXPECT_TRUE(same_settings(program.settings(), program.initial_settings()))
        << "echo, line editing and signals are back";
    if (path == Path::terminal_display) {
        EXPECT_TRUE(program.wait_for_output(leave_screen, shown)) << "the earlier screen is back";
    }
}

std::vector<SignalCase> every_path_and_ending_signal() {
    std::vector<SignalCase> cases;
    for (const Path path : {Path::terminal_display, Path::headless_display, Path::halt_prompt}) {
        for (const int signal_number :
             {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGTRAP,   SIGSYS,   SIGXCPU, SIGXFSZ,
              SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGUSR1,  SIGUSR2, SIGALRM,
              SIGPIPE, SIGPOLL, SIGPROF, SIGPWR,  SIGSTKFLT, SIGVTALRM}) {
            cases.push_back({path, signal_number});
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(EveryPath, EndingSignal, testing::ValuesIn(every_path_and_ending_signal()),
                         signal_case_name);

// nohup, or a shell that starts a job in the background, leaves these ignored: they stay so, and
// the program goes on with the terminal as it had it.
class IgnoredSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(IgnoredSignal, StaysIgnoredAndTheKeysStayRaw) {
    const auto [path, signal_number] = GetParam();
    PtyOptions options = options_for(path);
    options.ignored_signals = {signal_number};
    PtyProgram program("boxmove", options);
    ASSERT_TRUE(waits_for_keys(program, path)) << program.output() << program.errors();
    const termios raw = program.settings();
    kill(program.pid(), signal_number);
    std::this_thread::sleep_for(200ms);
    int status = 0;
    ASSERT_FALSE(program.wait_exit(0ms, status)) << "ended by an ignored signal: " << status;
    EXPECT_TRUE(same_settings(program.settings(), raw)) << "the keys are still read raw";
    program.type(end_key);
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, path == Path::halt_prompt ? 1 : 0);
    EXPECT_TRUE(same_settings(program.settings(), program.initial_settings()));
}

std::vector<SignalCase> every_path_and_hangup_signal() {
    std::vector<SignalCase> cases;
    for (const Path path : {Path::terminal_display, Path::headless_display, Path::halt_prompt}) {
        for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
            cases.push_back({path, signal_number});
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(EveryPath, IgnoredSignal,
                         testing::ValuesIn(every_path_and_hangup_signal()), signal_case_name);

class Stop : public testing::TestWithParam<Path> {};

std::string path_name(const testing::TestParamInfo<Path>& info) {
    return name_of(info.param);
}

// A shell with job control stops the program and continues it later (`fg`): the terminal is
// the shell's while it is stopped, and the program's again after.
TEST_P(Stop, UnderJobControlGivesTheTerminalBackUntilContinued) {
    const Path path = GetParam();
    PtyOptions options = options_for(path);
    options.job_control = true;
    PtyProgram program("boxmove", options);
    ASSERT_TRUE(waits_for_keys(program, path)) << program.output() << program.errors();
    const termios raw = program.settings();
    const size_t before_stop = program.output().size();
    kill(program.pid(), SIGTSTP);
    ASSERT_TRUE(within(10s, [&] { return program.state() == 'T'; })) << "stopped";
    EXPECT_TRUE(same_settings(program.settings(), program.initial_settings()));
    if (path == Path::terminal_display) {
        EXPECT_TRUE(program.wait_for_output(leave_screen, before_stop));
    }
    const size_t before_continue = program.output().size();
    kill(program.pid(), SIGCONT);
    ASSERT_TRUE(within(10s, [&] { return same_settings(program.settings(), raw); }))
        << "raw again once continued";
    if (path == Path::terminal_display) {
        EXPECT_TRUE(program.wait_for_output(enter_screen, before_continue));
        EXPECT_TRUE(program.wait_for_output("\x1b[2J", before_continue)) << "drawn again whole";
    }
    program.type(end_key);
    int status = 0;
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, path == Path::halt_prompt ? 1 : 0);
    EXPECT_TRUE(same_settings(program.settings(), program.initial_settings()));
}

// With no job control (the program leads its own session, as under `xterm -e boxmove`) the
// kernel discards the stop, and nothing would ever continue it: the program keeps the terminal
// raw and goes on answering keys.
TEST_P(Stop, WithoutJobControlKeepsTheTerminal) {
    const Path path = GetParam();
    PtyProgram program("boxmove", options_for(path));
    ASSERT_TRUE(waits_for_keys(program, path)) << program.output() << program.errors();
    const termios raw = program.settings();
    const size_t before_stop = program.output().size();
    kill(program.pid(), SIGTSTP);
    std::this_thread::sleep_for(200ms);
    EXPECT_NE(program.state(), 'T');
    EXPECT_TRUE(same_settings(program.settings(), raw)) << "not left cooked and echoing";
    if (path == Path::terminal_display) {
        EXPECT_TRUE(program.wait_for_output("\x1b[2J", before_stop)) << "the picture is back";
    }
    program.type(end_key);
    int status = 0;
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, path == Path::halt_prompt ? 1 : 0);
    EXPECT_TRUE(same_settings(program.settings(), program.initial_settings()));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, Stop,
                         testing::Values(Path::terminal_display, Path::headless_display,
                                         Path::halt_prompt),
                         path_name);

struct HangupCase {
    std::string program;
    Path path;
    std::vector<int> ignored;
};

void PrintTo(const HangupCase& param, std::ostream* out) {
    *out << param.program << " on the " << name_of(param.path)
         << (param.ignored.empty() ? "" : " with SIGHUP ignored");
}

class Hangup : public testing::TestWithParam<HangupCase> {};

// The terminal's window is closed, or the ssh connection drops: the keys have ended.
TEST_P(Hangup, EndsWithStatusThreeAndSaysTheKeysEnded) {
    const HangupCase& param = GetParam();
    PtyOptions options = options_for(param.path);
    options.ignored_signals = param.ignored;
    PtyProgram program(param.program, options);
    ASSERT_TRUE(waits_for_keys(program, param.path)) << program.output() << program.errors();
    program.hang_up();
    int status = 0;
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, 3) << program.errors();
    EXPECT_TRUE(within(5s, [&] {
        return program.errors().find(std::string(param.program) +
                                     ": keyboard input ended: the terminal hung up") !=
               std::string::npos;
    })) << program.errors();
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Hangup,
                         testing::Values(HangupCase{"boxmove", Path::terminal_display, {}},
                                         HangupCase{"cuberot", Path::terminal_display, {}},
                                         HangupCase{"boxgrow", Path::terminal_display, {}},
                                         HangupCase{"boxscale", Path::terminal_display, {}},
                                         HangupCase{"boxfaces", Path::terminal_display, {}},
                                         HangupCase{"boxmove", Path::terminal_display, {SIGHUP}},
                                         HangupCase{"boxmove", Path::headless_display, {}}),
                         [](const testing::TestParamInfo<HangupCase>& info) {
                             return info.param.program + name_of(info.param.path) +
                                    (info.param.ignored.empty() ? "" : "WithHangupIgnored");
                         });

}  // namespace
}  // namespace wirebox::test
