// How a window program ends other than by its own last key: the display lost, the window
// destroyed or closed, a signal, and the hold on the final picture.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using WindowEndings = WindowProgramTest;

TEST_F(WindowEndings, ALostDisplayIsReportedAndEndsWithAnError) {
    auto boxmove = start({bin_path("boxmove")});
    ASSERT_FALSE(desktop_->find_window(boxmove_title).empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    desktop_->end_server();
    EXPECT_EQ(ends(*boxmove), 4);
    EXPECT_EQ(stderr_text(), "boxmove: the display was lost: the connection to the X server " +
                                 desktop_->display() + " was lost\n");
}

// The signal and the broken connection reach both of its threads at once: whichever it hears
// of first ends it, and nothing crashes or hangs on the way out.
TEST_F(WindowEndings, ASigtermAsTheXServerEndsEndsTheProgramByOneOfThem) {
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        if (trial > 0) {
            ASSERT_NO_FATAL_FAILURE(fresh_desktop());
        }
        auto boxmove = start({bin_path("boxmove")});
        ASSERT_FALSE(desktop_->find_window(boxmove_title).empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        // Stopped in its wait, it finds both when it goes on.
        kill(boxmove->pid(), SIGSTOP);
        desktop_->end_server();
        kill(boxmove->pid(), SIGTERM);
        kill(boxmove->pid(), SIGCONT);
        const int status = ends(*boxmove);
        const std::string lost = "boxmove: the display was lost: the connection to the X server " +
                                 desktop_->display() + " was lost\n";
        EXPECT_TRUE((status == 128 + SIGTERM && stderr_text().empty()) ||
                    (status == 4 && stderr_text() == lost))
            << status << ": " << stderr_text();
    }
}

TEST_F(WindowEndings, AWindowDestroyedByAnotherProgramIsALostDisplay) {
    for (const bool amid_keys : {false, true}) {
        SCOPED_TRACE(amid_keys ? "amid keys" : "while waiting");
        auto boxmove = start({bin_path("boxmove")});
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        std::unique_ptr<Child> typist;
        if (amid_keys) {
            ASSERT_EQ(desktop_->run({"xdotool", "windowfocus", "--sync", window}), 0);
            std::vector<std::string> argv = {"xdotool", "key", "--delay", "2"};
            argv.insert(argv.end(), 300, "Right");
            typist = std::make_unique<Child>(argv, desktop_->env(), dir_, dir_ + "/typist.txt");
            ASSERT_TRUE(waits_reached(snapshots() + 10));
        }
        ASSERT_EQ(desktop_->run({bin_path("destroy_window"), window}), 0);
        EXPECT_EQ(ends(*boxmove), 4);
        EXPECT_EQ(stderr_text(),
                  "boxmove: the display was lost: another program destroyed the window\n");
    }
}

TEST_F(WindowEndings, SigtermOrSigintEndsTheProgramAtOnceByThatSignalWithKeysQueued) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        std::filesystem::remove_all(dir_ + "/shots");
        auto boxmove = start({bin_path("boxmove")});
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        // Stopped, it reads nothing: the keys and then the signal wait for it.
        ASSERT_EQ(desktop_->run({"xdotool", "windowfocus", "--sync", window}), 0);
        kill(boxmove->pid(), SIGSTOP);
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "0"};
        keys.insert(keys.end(), 200, "Right");
        ASSERT_EQ(desktop_->run(keys), 0);
        kill(boxmove->pid(), signal_number);
        kill(boxmove->pid(), SIGCONT);
        EXPECT_EQ(ends(*boxmove), 128 + signal_number) << stderr_text();
        // The first picture, at most one key's two, and the one closegraph takes.
        EXPECT_LE(snapshots(), 4);
        EXPECT_EQ(stderr_text(), "");
    }
}

TEST_F(WindowEndings, ASigtermIgnoredByWhoeverStartedItStaysIgnored) {
    auto boxmove = start({"sh", "-c", "trap '' TERM; exec \"$0\"", bin_path("boxmove")});
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    kill(boxmove->pid(), SIGTERM);
    ASSERT_TRUE(desktop_->type(window, {"Right", "space"}));
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
    EXPECT_EQ(snapshots(), 4) << "the arrow was read after the signal";
}

// WIREBOX_HOLD=on: boxgrow's ninth picture, drawn after its last key, stays until one more key,
// or the window's closing; the status is that of the program.
TEST_F(WindowEndings, HoldKeepsTheFinalPictureUntilAKeyOrTheWindowCloses) {
    const std::string boxgrow_title = "boxgrow \u2014 any key grows the box, eight keys end";
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "a key" : "the window closed");
        std::filesystem::remove_all(dir_ + "/shots");
        const std::string recording = dir_ + (by_key ? "/key.gif" : "/closed.gif");
        auto boxgrow =
            start({bin_path("boxgrow")}, {{"WIREBOX_HOLD", "On"}, {"WIREBOX_RECORD", recording}});
        const std::string window = desktop_->find_window(boxgrow_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        ASSERT_TRUE(desktop_->type(window, std::vector<std::string>(8, "a")));
        ASSERT_TRUE(waits_reached(9)) << "the final snapshot is taken before the hold";
        int status = -1;
        EXPECT_FALSE(boxgrow->wait(std::chrono::milliseconds(500), status)) << "it ended at once";
        const GifMovie movie = read_gif(recording);
        ASSERT_TRUE(movie.ok) << movie.error;
        // Pictures shown for less than 2 cs fold into the next frame; the last is the ninth.
        ASSERT_FALSE(movie.frames.empty());
        const PngImage ninth = read_png(dir_ + "/shots/00000009.png");
        ASSERT_TRUE(ninth.ok);
        EXPECT_EQ(people_picture_mismatch(ninth.pixels, movie.frames.back().picture.data(),
                                          movie.width, movie.height),
                  "")
            << "the ninth picture was shown";
        if (by_key) {
            ASSERT_TRUE(desktop_->type(window, {"space"}));
        } else {
            ASSERT_EQ(desktop_->run({"wmctrl", "-c", "boxgrow"}), 0);
        }
        EXPECT_EQ(ends(*boxgrow), 0) << stderr_text();
    }
}

TEST(SessionExit, StandardOutputWorksAfterAnExitWithTheGraphicsModeOpen) {
    const auto result = run_program("exit_while_open", "",
                                    {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", ""}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "written at exit\n");
}

}  // namespace
}  // namespace wirebox::test
