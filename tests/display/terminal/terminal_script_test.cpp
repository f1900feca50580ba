// A key script in the terminal: its keys come at the delay, the terminal's keys take over after
// it, and a key typed while it plays stops it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "pty_program.h"
#include "support/files.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

PtyOptions echo_options(const fs::path& codes, const std::string& script,
                        const std::string& delay) {
    PtyOptions options;
    options.env = {{"WIREBOX_DISPLAY", "terminal"},
                   {"WIREBOX_KEYS", script},
                   {"WIREBOX_KEY_DELAY_MS", delay},
                   {"WIREBOX_KEYLOG", ""}};
    options.args = {codes.string()};
    return options;
}

TEST(TerminalScript, AScriptPlaysThenTheTerminalsKeysTakeOver) {
    Scratch scratch;
    const auto started = std::chrono::steady_clock::now();
    PtyProgram program("key_echo", echo_options(scratch / "codes", "a Right F12", "100"));
    ASSERT_TRUE(within(20s, [&] { return read_file(scratch / "codes") == "97\n0\n77\n0\n134\n"; }))
        << read_file(scratch / "codes") << program.errors();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    program.type("b\x1b[D\x1b");
    int status = -1;
    ASSERT_TRUE(program.wait_exit(20s, status));
    EXPECT_EQ(status, 0) << program.errors();
    EXPECT_EQ(read_file(scratch / "codes"), "97\n0\n77\n0\n134\n98\n0\n75\n27\n");
}

TEST(TerminalScript, AKeyTypedWhileAScriptPlaysStopsIt) {
    Scratch scratch;
    PtyProgram program("key_echo", echo_options(scratch / "codes", "x*100", "500"));
    ASSERT_TRUE(within(20s, [&] { return read_file(scratch / "codes") == "120\n"; }))
        << read_file(scratch / "codes") << program.errors();
    program.type("y");
    ASSERT_TRUE(within(20s, [&] { return read_file(scratch / "codes").ends_with("121\n"); }));
    // Longer than two of the script's delays: nothing more of it comes.
    std::this_thread::sleep_for(1200ms);
    program.type("\x1b");
    int status = -1;
    ASSERT_TRUE(program.wait_exit(20s, status));
    EXPECT_EQ(status, 0) << program.errors();
    const std::string codes = read_file(scratch / "codes");
    EXPECT_TRUE(codes == "120\n121\n27\n" || codes == "120\n120\n121\n27\n") << codes;
}

}  // namespace
}  // namespace wirebox::test
