#include <gtest/gtest.h>

#include <string>

#include "display/display.h"

namespace wirebox {
namespace {

// The host build leaves the page out: its maker must refuse with a reason, not hand back a
// display that cannot work.
TEST(NotBuiltBackEnd, TheBrowsersMakerInTheHostBuildMakesNothingAndSaysWhy) {
    std::string why;
    EXPECT_EQ(make_browser_display(DisplaySettings{}, why), nullptr);
    EXPECT_EQ(why, "the browser display is not built into this program");
}

}  // namespace
}  // namespace wirebox
