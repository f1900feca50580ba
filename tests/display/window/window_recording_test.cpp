// A Ctrl+PrintScreen recording that stops by itself, as on a full disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/files.h"
#include "support/process.h"
#include "support/small_filesystem.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

using WindowRecordingTest = WindowProgramTest;

// The program runs in a folder on a small filesystem of its own (the desktop is outside it), so
// each step is reported as text: the window leaves recording mode with the reason in its title,
// and the next Ctrl+PrintScreen starts a new recording.
TEST_F(WindowRecordingTest, AFullDiskEndsRecordingModeAndTheTitleSaysWhy) {
    const std::filesystem::path small = dir_ + "/small";
    std::filesystem::create_directory(small);
    const std::string recording = "\u25CF recording \u2014 " + boxmove_title;
    const std::string stopped =
        "recording stopped: no space left on the device \u2014 " + boxmove_title;
    const auto report = on_a_small_filesystem(small, [&](int) {
        std::string steps;
        auto boxmove =
            start({bin_path("boxmove")}, {{"WIREBOX_CAPTURE", "raw"}, {"WIREBOX_SNAPSHOTS", ""}},
                  small.string());
        const std::string window = desktop_->find_window(boxmove_title);
        if (window.empty() || !desktop_->type(window, {"ctrl+Print"}) ||
            !eventually([&] { return title(window) == recording; })) {
            return "no recording: " + (window.empty() ? "" : title(window));
        }
        steps += "recording|";
        {
            std::ofstream filler(small / "filler");
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size())) {
            }
        }
        // Moves until a frame no longer fits.
        for (int move = 0; move < 100 && title(window) != stopped; ++move) {
            desktop_->type(window, {move % 2 == 0 ? "Right" : "Left"});
        }
        steps += title(window) == stopped ? "stopped|" : "still: " + title(window) + "|";
        std::filesystem::remove(small / "filler");
        desktop_->type(window, {"ctrl+Print"});
        steps += eventually([&] { return title(window) == recording; }, 5s)
                     ? "recording again|"
                     : "not again: " + title(window) + "|";
        desktop_->type(window, {"ctrl+Print", "space"});
        int status = -1;
        boxmove->wait(20s, status);
        return steps + std::to_string(files_in(small, "boxmove-").size()) + " files|" +
               std::to_string(status);
    });
    if (!report) {
        GTEST_SKIP() << "no small filesystem can be mounted here";
    }
    EXPECT_EQ(*report, "recording|stopped|recording again|2 files|0") << stderr_text();
    EXPECT_NE(stderr_text().find("stopped: no space left on the device\n"), std::string::npos)
        << stderr_text();
}

}  // namespace
}  // namespace wirebox::test
