// Alt+Enter and F11 in a real window: the picture fills the screen, letterboxed and sharp, and
// comes back, for both pixel shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

// Where screen pixel (x, y) of the picture lands at full screen, 1280 x 1024.
struct Placement {
    const char* aspect;   // WIREBOX_ASPECT; empty for 4:3
    int window_width_px;  // the window's size before, on this 1280 x 1024 desktop
    int window_height_px;
    int top_px;     // the picture's top row
    int height_px;  // its height
};

void PrintTo(const Placement& placement, std::ostream* out) {
    *out << (*placement.aspect != '\0' ? placement.aspect : "4:3");
}

class WindowFullScreen : public WindowProgramTest,
                         public ::testing::WithParamInterface<Placement> {};

TEST_P(WindowFullScreen, AltEnterFillsTheScreenAndComesBack) {
    const Placement placement = GetParam();
    auto boxmove = start({bin_path("boxmove")}, {{"WIREBOX_ASPECT", placement.aspect}});
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    int width = 0, height = 0;
    ASSERT_TRUE(desktop_->window_size(window, width, height));
    const int normal_width = width, normal_height = height;
    EXPECT_EQ(normal_width, placement.window_width_px);
    EXPECT_EQ(normal_height, placement.window_height_px);

    ASSERT_TRUE(desktop_->type(window, {"alt+Return"}));
    ASSERT_TRUE(eventually([&] {
        return desktop_->window_size(window, width, height) && width == XDesktop::width_px &&
               height == XDesktop::height_px;
    })) << width
        << " x " << height;

    // The frame of the drawing area: light cyan, its top edge on screen row 50, left on column 50.
    const auto row_of = [&](double y) {
        return placement.top_px + static_cast<int>((y + 0.5) * placement.height_px / 350);
    };
    const uint32_t cyan = 0x55FFFF;
    Screenshot shot;
    ASSERT_TRUE(eventually([&] {
        shot = desktop_->screenshot();
        return shot.width == XDesktop::width_px && shot.at(640, row_of(50)) == cyan;
    })) << "the frame's top edge is not where the picture should be";
    EXPECT_EQ(shot.at(640, placement.top_px - 1), 0u) << "letterbox above";
    EXPECT_EQ(shot.at(640, placement.top_px + placement.height_px), 0u) << "letterbox below";
    EXPECT_EQ(shot.at(2 * 50, row_of(175)), cyan) << "left edge, two columns per pixel";
    EXPECT_EQ(shot.at(2 * 50 + 1, row_of(175)), cyan);
    EXPECT_EQ(shot.at(2 * 50 + 2, row_of(175)), 0u) << "sharp: nothing bleeds beside it";
    EXPECT_EQ(shot.at(2 * 589 + 1, row_of(175)), cyan) << "right edge";
    EXPECT_EQ(shot.at(640, row_of(299)), cyan) << "bottom edge";
    EXPECT_EQ(shot.at(2 * 60, row_of(60)), 0u) << "inside the drawing area, away from the box";

    ASSERT_TRUE(desktop_->type(window, {"alt+Return"}));
    EXPECT_TRUE(eventually([&] {
        return desktop_->window_size(window, width, height) && width == normal_width &&
               height == normal_height;
    })) << width
        << " x " << height;
    // F11 as well, as in most programs.
    ASSERT_TRUE(desktop_->type(window, {"F11"}));
    EXPECT_TRUE(eventually([&] {
        return desktop_->window_size(window, width, height) && width == XDesktop::width_px;
    })) << width;
    ASSERT_TRUE(desktop_->type(window, {"F11"}));
    EXPECT_TRUE(eventually([&] {
        return desktop_->window_size(window, width, height) && width == normal_width;
    })) << width;
    EXPECT_TRUE(boxmove->running()) << "Alt+Enter and F11 are no keys for the program";
    EXPECT_EQ(snapshots(), 1) << "nor were they keys for getch";

    // The window manager's close button.
    ASSERT_EQ(desktop_->run({"wmctrl", "-c", "boxmove"}), 0);
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
}

INSTANTIATE_TEST_SUITE_P(Aspects, WindowFullScreen,
                         ::testing::Values(Placement{"", 640, 480, 32, 960},
                                           Placement{"square", 640, 350, 162, 700}),
                         [](const auto& info) {
                             return std::string(info.param.aspect) == "square" ? "Square"
                                                                               : "FourByThree";
                         });

}  // namespace
}  // namespace wirebox::test
