// Where no window can be opened, the program says why and ends as a graphics error does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "window_programs.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

// Starts boxmove asking for a window and checks how it ends, or that it goes on. The first two
// tests need no desktop: they point DISPLAY at a number where no server is expected and empty
// WAYLAND_DISPLAY, then check the exit status and the reason on standard error. The last runs on a
// desktop of its own and goes through the whole life of a window that SDL has made twice.
TEST(WindowOpen, DriversThatShowNothingAreRefusedWithTheReason) {
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        // New for each driver, so the error file holds the words of one run only.
        const Scratch scratch;
        const std::string err_file = scratch / "stderr.txt";
        Child boxmove({bin_path("boxmove")},
                      {{"WIREBOX_DISPLAY", "window"},
                       {"SDL_VIDEODRIVER", driver},
                       {"DISPLAY", ":31999"},
                       {"WAYLAND_DISPLAY", ""},
                       {"LSAN_OPTIONS", lsan_options()}},
                      scratch.path(), err_file);
        int status = -1;
        // SDL can start with these drivers, so a program that accepted one would wait for keys
        // that can't come; the time limit turns that into a failure.
        ASSERT_TRUE(boxmove.wait(20s, status)) << "it runs with nothing to see";
        EXPECT_EQ(status, 1);
        const std::string err = read_file(err_file);
        // The whole of standard error is compared, so one extra line from the program or its
        // libraries fails the test.
        EXPECT_EQ(err, std::string("boxmove: no display: no window could be opened: SDL's video "
                                   "driver \"") +
                           driver +
                           "\" shows nothing; unset SDL_VIDEODRIVER or set it to x11 or wayland\n");
    }
}

TEST(WindowOpen, NoWindowSystemIsAGraphicsErrorWithTheReason) {
    const auto result = run_program("boxmove", "x",
                                    {{"WIREBOX_DISPLAY", "window"},
                                     {"DISPLAY", ":31999"},
                                     {"LSAN_OPTIONS", lsan_options()},
                                     {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Graphics error: Graphics hardware not detected"), std::string::npos)
        << result.out;
    // Searching backwards from position 0 can match only at the start. What follows the prefix is
    // left open, because the reason depends on the system.
    EXPECT_EQ(result.err.rfind("boxmove: no display: no window could be opened: ", 0), 0u)
        << result.err;
    // One newline means one line: the reason must not be spread over several or be reported twice.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

using WindowOpenRenderer = WindowProgramTest;

// SDL makes the window again for some renderers (OpenGL ES, or the one it falls back to from a
// name it does not know): a new X window, not one another program destroyed.
TEST_F(WindowOpenRenderer, ARendererThatRemakesTheWindowLeavesItOpenAndTitled) {
#ifdef __SANITIZE_ADDRESS__
    // Skipping returns from the test at once, before any program is started.
    GTEST_SKIP() << "Mesa's driver is unloaded before LeakSanitizer can name its allocations";
#endif
    for (const char* driver : {"opengles2", "no-such-renderer"}) {
        SCOPED_TRACE(driver);
        // The count at the end needs an empty snapshot folder, so the second driver can't share
        // the first one's.
        fresh_desktop();
        auto boxmove = start({bin_path("boxmove")}, {{"SDL_RENDER_DRIVER", driver}});
        // Looking the window up by its title also checks that the remade one was given it.
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1)) << stderr_text();
        ASSERT_TRUE(desktop_->type(window, {"Right", "space"}));
        EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
        // One before any key, two for Right, which arrives as 0 and then its code, and one more by
        // the time space has ended the program.
        EXPECT_EQ(snapshots(), 4);
    }
}

}  // namespace
}  // namespace wirebox::test
