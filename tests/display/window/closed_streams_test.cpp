// A window program started without standard error: what it writes there must not reach the
// connection to the X server, which would otherwise be the next file opened and take number 2.
#include <gtest/gtest.h>

#include <fstream>

#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

using WindowWithoutStandardError = WindowProgramTest;

TEST_F(WindowWithoutStandardError, AMessageGoesNowhereAndTheProgramStillTakesKeys) {
    // A plain file where the snapshot folder should be: the program says so once the window is
    // open, on the standard error it does not have.
    const std::string blocked = dir_ + "/blocked";
    std::ofstream(blocked) << "a file, not a folder";
    auto boxmove = start({"/bin/sh", "-c", "exec \"$0\" 2>&-", bin_path("boxmove")},
                         {{"WIREBOX_SNAPSHOTS", blocked + "/shots"}});
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << "no window titled boxmove";
    ASSERT_TRUE(desktop_->type(window, {"Right", "space"}));
    int status = -1;
    ASSERT_TRUE(boxmove->wait(20s, status)) << "the program stopped taking keys";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace wirebox::test
