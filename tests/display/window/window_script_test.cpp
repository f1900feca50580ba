// Key scripts and key logs in a real window: a script types at its delay, each key shown as it
// lands, then the user's keys take over; a user key stops a script; a logged session replays.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

using WindowScriptTest = WindowProgramTest;

TEST_F(WindowScriptTest, ASessionTypedByHandIsLoggedAndReplaysHeadlessToTheSamePictures) {
    const std::string log = dir_ + "/session.keys";
    auto cuberot = start({bin_path("cuberot")}, {{"WIREBOX_KEYLOG", log}});
    const std::string window = desktop_->find_window(cuberot_title);
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(desktop_->type(window, {"Up", "Up", "Left", "a", "s", "Right", "Right", "w", "z",
                                        "Down", "ctrl+c", "shift+Tab", "F5", "space"}));
    EXPECT_EQ(ends(*cuberot), 0) << stderr_text();
    EXPECT_EQ(read_file(log), "Up*2 Left a s Right*2 w z Down Ctrl+C Shift+Tab F5 space\n");
    expect_headless_pictures("cuberot", {{"WIREBOX_KEYS", "@" + log}}, "");
}

TEST_F(WindowScriptTest, AScriptPlaysAtItsDelayEachKeyShownThenTheUserTakesOver) {
    const std::string counts = dir_ + "/presents.txt";
    const auto started = std::chrono::steady_clock::now();
    auto counted =
        start({bin_path("counted_presents"), "boxmove", counts},
              {{"WIREBOX_KEYS", "Right Right wait:200ms Up"}, {"WIREBOX_KEY_DELAY_MS", "100"}});
    // Every arrow of the script was handed to the window as a picture of its own.
    ASSERT_TRUE(eventually([&] { return read_file(counts) == "1\n1\n2\n2\n3\n3\n4\n"; }))
        << read_file(counts) << stderr_text();
    // Three delays and the pause at least.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 500ms);
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(desktop_->type(window, {"Left"}));
    ASSERT_TRUE(eventually([&] { return read_file(counts) == "1\n1\n2\n2\n3\n3\n4\n4\n5\n"; }))
        << read_file(counts);
    ASSERT_TRUE(desktop_->type(window, {"space"}));
    EXPECT_EQ(ends(*counted), 0) << stderr_text();
    expect_headless_pictures("boxmove", {}, std::string("\0M\0M\0H\0K ", 9));
}

TEST_F(WindowScriptTest, AKeyPressedWhileAScriptPlaysStopsItAndIsTaken) {
    const std::string codes_file = dir_ + "/codes.txt";
    auto echo = start({bin_path("key_echo"), codes_file},
                      {{"WIREBOX_KEYS", "x*100"}, {"WIREBOX_KEY_DELAY_MS", "700"}});
    ASSERT_TRUE(eventually([&] { return read_file(codes_file) == "120\n"; }))
        << read_file(codes_file) << stderr_text();
    const std::string window = desktop_->find_window("key_echo");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(desktop_->type(window, {"y"}));
    ASSERT_TRUE(eventually([&] { return read_file(codes_file).ends_with("121\n"); }))
        << read_file(codes_file);
    // Longer than two of the script's delays: nothing more of it comes.
    std::this_thread::sleep_for(1600ms);
    ASSERT_TRUE(desktop_->type(window, {"Escape"}));
    EXPECT_EQ(ends(*echo), 0) << stderr_text();
    const std::string codes = read_file(codes_file);
    EXPECT_TRUE(codes == "120\n121\n27\n" || codes == "120\n120\n121\n27\n") << codes;
}

}  // namespace
}  // namespace wirebox::test
