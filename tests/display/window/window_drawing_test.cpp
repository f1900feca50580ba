// What the window puts on the screen and when: a picture only when one changed, the same pixels
// through OpenGL, and no wake-ups while the program waits for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

using WindowDrawing = WindowProgramTest;

TEST_F(WindowDrawing, EachKeyHandsTheDisplayOnePictureAtMostAndNoneWhenNothingChanged) {
    const struct {
        const char* program;
        std::string title;
        std::vector<std::string> keys;
        const char* presents_at_each_wait;
    } cases[] = {
        // An arrow is two codes, and only the wait after its second one is seen; x is no key for
        // boxmove and changes nothing.
        {"boxmove", boxmove_title, {"Right", "x", "Left", "space"}, "1\n1\n2\n2\n2\n3\n"},
        // cuberot draws again for any key: for Down and x the same picture, which is not shown
        // again.
        {"cuberot", cuberot_title, {"Up", "Down", "x", "space"}, "1\n1\n2\n2\n2\n2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string counts = dir_ + "/" + c.program + "-presents.txt";
        auto counted = start({bin_path("counted_presents"), c.program, counts});
        const std::string window = desktop_->find_window(c.title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(eventually([&] { return read_file(counts) == "1\n"; })) << read_file(counts);
        ASSERT_TRUE(desktop_->type(window, c.keys));
        EXPECT_EQ(ends(*counted), 0) << stderr_text();
        EXPECT_EQ(read_file(counts), c.presents_at_each_wait);
    }
}

TEST_F(WindowDrawing, OpenGlDrawsThePictureAsTheWindowsOwnPixelsDo) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "Mesa's driver is unloaded before LeakSanitizer can name its allocations";
#endif
    // The window's first picture at 640 x 480: 350 rows to 480, so most rows are mixed.
    std::vector<uint32_t> pictures[2];
    const char* renderers[] = {"", "opengl"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(*renderers[i] != '\0' ? renderers[i] : "own pixels");
        std::filesystem::remove_all(dir_ + "/shots");
        auto boxmove = start({bin_path("boxmove")}, {{"SDL_RENDER_DRIVER", renderers[i]}});
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(desktop_->window_position(window, x, y));
        ASSERT_TRUE(desktop_->window_size(window, width, height));
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        // The frame's left edge, at the middle of the picture.
        Screenshot shot;
        ASSERT_TRUE(eventually([&] {
            shot = desktop_->screenshot();
            return shot.width > 0 && shot.at(x + 50, y + 240) == 0x55FFFF;
        })) << std::hex
            << shot.at(x + 50, y + 240);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                pictures[i].push_back(shot.at(x + column, y + row));
            }
        }
        ASSERT_TRUE(desktop_->type(window, {"space"}));
        EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
    }
    int most_apart = 0;
    for (size_t p = 0; p < pictures[0].size(); ++p) {
        for (const int shift : {0, 8, 16}) {
            const int a = static_cast<int>(pictures[0][p] >> shift & 0xFF);
            const int b = static_cast<int>(pictures[1][p] >> shift & 0xFF);
            most_apart = std::max(most_apart, std::abs(a - b));
        }
    }
    EXPECT_LE(most_apart, 1) << "the same picture but for rounding";
}

TEST_F(WindowDrawing, WaitingForAKeyTakesNoCpu) {
    auto boxmove = start({bin_path("boxmove")});
    ASSERT_FALSE(desktop_->find_window(boxmove_title).empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    std::this_thread::sleep_for(300ms);
    // Every thread's wake-ups: a timer or a polling loop would show here.
    const auto switches = [&] {
        long total = 0;
        const std::string tasks = "/proc/" + std::to_string(boxmove->pid()) + "/task";
        for (const auto& task : files_in(tasks, "")) {
            if (task == "." || task == "..") {
                continue;
            }
            std::ifstream status(tasks + "/" + task + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                    total += std::atol(line.c_str() + line.find(':') + 1);
                }
            }
        }
        return total;
    };
    const long before = switches();
    std::this_thread::sleep_for(1s);
    EXPECT_LE(switches() - before, 2) << "the process woke up while it waited for a key";
    EXPECT_EQ(snapshots(), 1);
}

}  // namespace
}  // namespace wirebox::test
