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

TEST(WindowOpen, DriversThatShowNothingAreRefusedWithTheReason) {
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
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
        ASSERT_TRUE(boxmove.wait(20s, status)) << "it runs with nothing to see";
        EXPECT_EQ(status, 1);
        const std::string err = read_file(err_file);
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
    EXPECT_EQ(result.err.rfind("boxmove: no display: no window could be opened: ", 0), 0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

}  // namespace
}  // namespace wirebox::test
