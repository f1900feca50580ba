// Keys typed into the window faster than the program takes them wait in the window system's
// queue, and every one arrives.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

using WindowKeyFlood = WindowProgramTest;

TEST_F(WindowKeyFlood, KeysTypedWhileTheProgramIsBusyAllArriveInOrder) {
    const std::string codes_file = dir_ + "/codes.txt";
    auto echo = start({bin_path("key_echo"), codes_file}, {{"WIREBOX_SNAPSHOTS", ""}});
    const std::string window = desktop_->find_window("key_echo");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_EQ(desktop_->run({"xdotool", "windowfocus", "--sync", window}), 0);

    // Typed while the program is stopped, so that all of them wait at once.
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "0"};
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        argv.insert(argv.end(), {"Right", "a", "F5"});
        expected += "0\n77\n97\n0\n63\n";
    }
    argv.push_back("Escape");
    expected += "27\n";
    kill(echo->pid(), SIGSTOP);
    const int typed = desktop_->run(argv);
    kill(echo->pid(), SIGCONT);
    ASSERT_EQ(typed, 0);
    int status = -1;
    ASSERT_TRUE(echo->wait(60s, status)) << "the final Esc did not end it: " << stderr_text();
    EXPECT_EQ(status, 0) << stderr_text();
    EXPECT_EQ(read_file(codes_file), expected);
}

}  // namespace
}  // namespace wirebox::test
