// PrintScreen's pictures and Ctrl+PrintScreen's recordings, taken from a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/gif_check.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

using WindowPictures = WindowProgramTest;

// Ctrl+PrintScreen twice: one GIF of the pictures shown between, the title saying so meanwhile;
// PrintScreen still saves a picture. Raw, both are the exact screen with its pixel shape.
TEST_F(WindowPictures, CtrlPrintScreenRecordsWhatIsShownUntilItIsPressedAgain) {
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "WIREBOX_CAPTURE=raw" : "4:3");
        // The program runs in this folder and saves into it, so counting the names that start with
        // boxmove- finds this round's files only.
        const std::string folder = dir_ + (raw ? "/raw" : "/people");
        std::filesystem::create_directory(folder);
        const std::string shots = folder + "/shots";
        auto boxmove =
            start({bin_path("boxmove")},
                  {{"WIREBOX_SNAPSHOTS", shots}, {"WIREBOX_CAPTURE", raw ? "raw" : ""}}, folder);
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        // The snapshots go to a folder named here, not to the fixture's, so waits_reached would
        // look in the wrong place. Waiting for the first one makes sure the opening picture exists
        // before recording starts.
        ASSERT_TRUE(eventually([&] { return finished_snapshots(shots).size() == 1; }));

        ASSERT_TRUE(desktop_->type(window, {"ctrl+Print"}));
        EXPECT_TRUE(eventually(
            [&] { return title(window) == "\u25CF recording \u2014 " + boxmove_title; }, 1500ms))
            << title(window);
        ASSERT_TRUE(desktop_->type(window, {"Right", "Up", "Print"}));
        // One at the start and two for each arrow, as an arrow is read as two codes. Print adds
        // none, because the program never gets it.
        ASSERT_TRUE(eventually([&] { return finished_snapshots(shots).size() == 5; }));
        // The recording counts already: its file is there while it still runs, beside the saved
        // picture.
        ASSERT_TRUE(eventually([&] { return files_in(folder, "boxmove-").size() == 2; }));
        ASSERT_TRUE(desktop_->type(window, {"ctrl+Print"}));
        // Only the start of the title is compared, since the rest of the name holds the time.
        EXPECT_TRUE(eventually(
            [&] { return title(window).rfind("saved " + folder + "/boxmove-", 0) == 0; }, 1500ms))
            << title(window);
        EXPECT_TRUE(eventually([&] { return title(window) == boxmove_title; }, 4s))
            << title(window);
        // Left comes after the recording has ended, so its picture is in the snapshots but must
        // not be in the GIF.
        ASSERT_TRUE(desktop_->type(window, {"Left", "space"}));
        EXPECT_EQ(ends(*boxmove), 0) << stderr_text();

        const auto saved = files_in(folder, "boxmove-");
        // Fatal, because both entries are used by index below.
        ASSERT_EQ(saved.size(), 2u);
        // The extension decides which is which, so the order of the list doesn't matter.
        const std::string gif_name = saved[0].ends_with(".gif") ? saved[0] : saved[1];
        const std::string png_name = saved[0].ends_with(".png") ? saved[0] : saved[1];
        EXPECT_EQ(gif_name.size(), std::string("boxmove-YYYYMMDD-HHMMSS.gif").size()) << gif_name;

        // The pictures shown while it ran: the first, and one for each arrow (its first code
        // changed nothing); not the one after the Left that came after the recording ended.
        std::vector<Page> shown = distinct_pictures(shots);
        // Right, Up and Left leave four different pictures, and the first three are kept. The
        // minimum keeps resize from adding blank pages when there are fewer.
        shown.resize(std::min<size_t>(shown.size(), 3));
        const GifMovie movie = read_gif(folder + "/" + gif_name);
        ASSERT_TRUE(movie.ok) << movie.error;
        // At 4:3 the height is three times 350, and 1050 * 4 / 3 gives 1400.
        EXPECT_EQ(movie.width, raw ? 640 : 1400);
        EXPECT_EQ(movie.height, raw ? 350 : 1050);
        // GIF stores the pixel's width over its height as (byte + 15) / 64: 47 / 64 is about
        // 0.734, close to the 350 / 480 wanted. Zero says nothing about the shape.
        EXPECT_EQ(movie.aspect_byte, raw ? 32 : 0);
        // A fatal failure inside the helper leaves only the helper; the wrapper makes it end this
        // test too.
        ASSERT_NO_FATAL_FAILURE(expect_frames_are(movie, shown, 1));

        const PngImage picture = read_png(folder + "/" + png_name);
        EXPECT_EQ(picture.width, raw ? 640 : 1400);
        EXPECT_EQ(picture.height, raw ? 350 : 1050);
        EXPECT_EQ(picture.has_phys, raw);
        if (raw) {
            // These are pixels per unit of length, so a taller pixel means fewer of them down than
            // across: 48 across to 35 down. Multiplying crosswise avoids a division.
            EXPECT_EQ(picture.phys_x * 35, picture.phys_y * 48) << "a pixel is 480/350 as tall";
        }
        // Print was pressed after Up, so the saved picture must be the last one recorded. The
        // helper returns what differs as text, empty when nothing does.
        EXPECT_EQ(people_picture_mismatch(shown.back(), picture.indexed.data(), picture.width,
                                          picture.height),
                  "");
    }
}

// Into the pictures folder the desktop names, the whole path in the title and on standard error.
TEST_F(WindowPictures, PrintScreenSavesAmongThePicturesAndSaysWhereForAMoment) {
    const std::string folder = dir_ + "/work";
    // The home lies inside the working folder, so one removal later takes away every place the
    // program could save to.
    const std::string home = folder + "/home";
    std::filesystem::create_directories(home + "/.config");
    // The program has to replace $HOME itself, cope with a name that is not ASCII, and make the
    // folder, which the test never creates.
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Фото\"\n";
    auto boxmove =
        start({bin_path("boxmove")},
              {{"HOME", home}, {"XDG_CONFIG_HOME", ""}, {"WIREBOX_SNAPSHOTS", ""}}, folder);
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << stderr_text();

    ASSERT_TRUE(desktop_->type(window, {"Print"}));
    const std::string pictures = home + "/Фото/wirebox";
    ASSERT_TRUE(eventually([&] { return files_in(pictures, "boxmove-").size() == 1; }));
    const std::string saved = pictures + "/" + files_in(pictures, "boxmove-")[0];
    EXPECT_TRUE(eventually([&] { return title(window) == "saved " + saved; }, 1500ms))
        << title(window);
    EXPECT_TRUE(eventually([&] { return title(window) == boxmove_title; }, 4s)) << title(window);
    // Nothing else may have been printed by now; the failure below is then the second line.
    EXPECT_EQ(stderr_text(), "boxmove: saved the picture \"" + saved + "\"\n");

    // Its folders gone, nothing can be saved: the title says so, standard error says where.
    std::filesystem::remove_all(folder);
    // The running program's own working folder is gone as well, so there is nowhere left to fall
    // back to.
    ASSERT_TRUE(desktop_->type(window, {"Print"}));
    EXPECT_TRUE(
        eventually([&] { return title(window) == "the picture could not be saved"; }, 1500ms))
        << title(window);
    EXPECT_TRUE(eventually([&] { return title(window) == boxmove_title; }, 4s)) << title(window);
    const std::string err = stderr_text();
    // The folder named is the working folder, not the one for pictures.
    const std::string failed = "boxmove: the picture was not saved in \"" + folder + "\": ";
    // The newline in front ties the message to the start of a line after the first.
    EXPECT_NE(err.find("\n" + failed), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    // A failed save must not end the program: it still takes keys and leaves with status 0.
    ASSERT_TRUE(desktop_->type(window, {"space"}));
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
}

// WIREBOX_RECORD and a Ctrl+PrintScreen recording at once: both files are whole when the window
// is closed and when the X server goes away.
TEST_F(WindowPictures, RecordingsAreWholeWhenTheWindowIsClosedOrTheDisplayLost) {
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the display is lost" : "the window is closed");
        if (lost) {
            // The round that loses its server gets a desktop of its own, and with it a folder
            // without the first round's recordings.
            ASSERT_NO_FATAL_FAILURE(fresh_desktop());
        }
        auto boxmove = start({bin_path("boxmove")}, {{"WIREBOX_RECORD", dir_ + "/session.gif"}});
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        // Recording starts before the box moves, so both files should hold the same two pictures.
        ASSERT_TRUE(desktop_->type(window, {"ctrl+Print", "Right"}));
        ASSERT_TRUE(waits_reached(3));
        // The file must exist before the end comes, and its name is taken by index below.
        ASSERT_TRUE(eventually([&] { return files_in(dir_, "boxmove-").size() == 1; }));
        if (lost) {
            desktop_->end_server();
        } else {
            // This asks the window to close, as its close button would, and leaves the program
            // time to finish its files.
            ASSERT_EQ(desktop_->run({"wmctrl", "-c", "boxmove"}), 0);
        }
        // A lost display has an exit status of its own, 4, while closing the window is a normal
        // end.
        EXPECT_EQ(ends(*boxmove), lost ? 4 : 0) << stderr_text();
        for (const std::string& name :
             {std::string("session.gif"), files_in(dir_, "boxmove-")[0]}) {
            const GifMovie movie = read_gif(dir_ + "/" + name);
            ASSERT_TRUE(movie.ok) << name << ": " << movie.error;
            // Right gives two codes and three waits, but only its second code changes the picture,
            // so there are two frames and not three.
            EXPECT_EQ(movie.frames.size(), 2u) << name << ": the first picture and the moved box";
        }
    }
}

}  // namespace
}  // namespace wirebox::test
