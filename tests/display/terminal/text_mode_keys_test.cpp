// getch before initgraph reads keys as the graphics mode does: an extended key gives both its
// codes, one getch each.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "pty_program.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

std::vector<int> read_numbers(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) {
        numbers.push_back(n);
    }
    return numbers;
}

TEST(TextModeKeys, EachKeyGivesAllItsCodes) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<int> codes;
    } keys[] = {
        {"Up", "\x1b[A", {0, 0x48}},
        {"Alt+D",
         "\x1b"
         "d",
         {0, 0x20}},
        {"F12", "\x1b[24~", {0, 0x86}},
        {"Cyrillic zhe", "\xd0\xb6", {0xA6}},
        {"Ctrl+@", std::string(1, '\0'), {0, 0x03}},
        {"a letter", "q", {'q'}},
        {"a lone Esc, which ends the program", "\x1b", {27}},
    };
    const Scratch scratch;
    PtyOptions options;
    options.args = {(scratch / "codes").string()};
    PtyProgram program("text_key_echo", options);
    std::vector<int> expected;
    for (const auto& key : keys) {
        SCOPED_TRACE(key.what);
        // Typed while getch holds the terminal in raw mode, one key at a time.
        ASSERT_TRUE(within(10s, [&] { return !cooked(program.settings()); }));
        program.type(key.bytes);
        expected.insert(expected.end(), key.codes.begin(), key.codes.end());
        ASSERT_TRUE(within(5s, [&] {
            return read_numbers(scratch / "codes").size() >= expected.size();
        })) << "codes lost";
        EXPECT_EQ(read_numbers(scratch / "codes"), expected);
    }
    int status = 0;
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, 0) << program.errors();
    EXPECT_TRUE(cooked(program.settings())) << "the terminal was not given back";
}

// The prompt's own bytes stay as they are; the key ends its line, so that the shell's prompt
// starts a line of its own.
TEST(TextModeKeys, TheHaltPromptsKeyEndsItsLine) {
    PtyOptions options;
    options.env = {{"WIREBOX_DISPLAY", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    PtyProgram program("boxmove", options);
    const std::string prompt =
        "Graphics error: Graphics hardware not detected\r\nPress any key to halt:";
    ASSERT_TRUE(program.wait_for_output(prompt)) << program.output();
    ASSERT_TRUE(within(10s, [&] { return !cooked(program.settings()); }));
    program.type("x");
    int status = 0;
    ASSERT_TRUE(program.wait_exit(10s, status));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(program.output().ends_with(prompt + "\r\n")) << program.output();
}

}  // namespace
}  // namespace wirebox::test
