// The window on a real X server: keys typed as a user types them, pictures read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/gif_check.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

class WindowTest : public WindowProgramTest {
  protected:
    int snapshots() const { return static_cast<int>(finished_snapshots(dir_ + "/shots").size()); }

    // Waits until the program has called getch `count` times.
    bool waits_reached(int count) {
        return eventually([&] { return snapshots() >= count; });
    }
};

TEST_F(WindowTest, ArrowsMoveTheBoxAsTheirCodesDoAndPrintScreenSavesThePicture) {
    auto boxmove = start({bin_path("boxmove")});
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << "no window titled " << boxmove_title
                                 << "; stderr: " << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    ASSERT_TRUE(desktop_->type(window, {"Right", "Right", "Up", "Print"}));
    // getch was called for the first picture and twice (0, then the scan code) per arrow.
    ASSERT_TRUE(waits_reached(7));
    ASSERT_TRUE(eventually([&] { return files_in(dir_, "boxmove-").size() == 1; }));
    ASSERT_TRUE(desktop_->type(window, {"space"}));
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();

    // The same moves as key codes, headless: the same pictures, and PrintScreen was no key.
    ASSERT_NO_FATAL_FAILURE(expect_headless_pictures("boxmove", {}, std::string("\0M\0M\0H ", 7)));

    const auto saved = files_in(dir_, "boxmove-");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].size(), std::string("boxmove-YYYYMMDD-HHMMSS.png").size()) << saved[0];
    // Saved after the third move, what getch showed the seventh time, at 4:3 with square pixels.
    const PngImage picture = read_png(dir_ + "/" + saved[0]);
    ASSERT_EQ(picture.indexed.size(), 1400u * 1050u);
    EXPECT_EQ(picture.palette_size, 16);
    EXPECT_FALSE(picture.has_phys);
    EXPECT_EQ(people_picture_mismatch(read_png(dir_ + "/headless/00000007.png").pixels,
                                      picture.indexed.data(), picture.width, picture.height),
              "");
}

// Ctrl+PrintScreen twice: one GIF of the pictures shown between, the title saying so meanwhile;
// PrintScreen still saves a picture. Raw, both are the exact screen with its pixel shape.
TEST_F(WindowTest, CtrlPrintScreenRecordsWhatIsShownUntilItIsPressedAgain) {
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "WIREBOX_CAPTURE=raw" : "4:3");
        const std::string folder = dir_ + (raw ? "/raw" : "/people");
        std::filesystem::create_directory(folder);
        const std::string shots = folder + "/shots";
        auto boxmove =
            std::make_unique<Child>(std::vector<std::string>{bin_path("boxmove")},
                                    desktop_->env({{"WIREBOX_DISPLAY", "window"},
                                                   {"LSAN_OPTIONS", lsan_options()},
                                                   {"WIREBOX_SNAPSHOTS", shots},
                                                   {"WIREBOX_CAPTURE", raw ? "raw" : ""}}),
                                    folder, dir_ + "/stderr.txt");
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(eventually([&] { return finished_snapshots(shots).size() == 1; }));

        ASSERT_TRUE(desktop_->type(window, {"ctrl+Print"}));
        EXPECT_TRUE(eventually(
            [&] { return title(window) == "\u25CF recording \u2014 " + boxmove_title; }, 1500ms))
            << title(window);
        ASSERT_TRUE(desktop_->type(window, {"Right", "Up", "Print"}));
        ASSERT_TRUE(eventually([&] { return finished_snapshots(shots).size() == 5; }));
        ASSERT_TRUE(eventually([&] { return files_in(folder, "boxmove-").size() == 2; }));
        ASSERT_TRUE(desktop_->type(window, {"ctrl+Print"}));
        EXPECT_TRUE(eventually(
            [&] { return title(window).rfind("saved " + folder + "/boxmove-", 0) == 0; }, 1500ms))
            << title(window);
        EXPECT_TRUE(eventually([&] { return title(window) == boxmove_title; }, 4s))
            << title(window);
        ASSERT_TRUE(desktop_->type(window, {"Left", "space"}));
        EXPECT_EQ(ends(*boxmove), 0) << stderr_text();

        const auto saved = files_in(folder, "boxmove-");
        ASSERT_EQ(saved.size(), 2u);
        const std::string gif_name = saved[0].ends_with(".gif") ? saved[0] : saved[1];
        const std::string png_name = saved[0].ends_with(".png") ? saved[0] : saved[1];
        EXPECT_EQ(gif_name.size(), std::string("boxmove-YYYYMMDD-HHMMSS.gif").size()) << gif_name;

        // The pictures shown while it ran: the first, and one for each arrow (its first code
        // changed nothing); not the one after the Left that came after the recording ended.
        std::vector<Page> shown = distinct_pictures(shots);
        shown.resize(std::min<size_t>(shown.size(), 3));
        const GifMovie movie = read_gif(folder + "/" + gif_name);
        ASSERT_TRUE(movie.ok) << movie.error;
        EXPECT_EQ(movie.width, raw ? 640 : 1400);
        EXPECT_EQ(movie.height, raw ? 350 : 1050);
        EXPECT_EQ(movie.aspect_byte, raw ? 32 : 0);
        ASSERT_NO_FATAL_FAILURE(expect_frames_are(movie, shown, 1));

        const PngImage picture = read_png(folder + "/" + png_name);
        EXPECT_EQ(picture.width, raw ? 640 : 1400);
        EXPECT_EQ(picture.height, raw ? 350 : 1050);
        EXPECT_EQ(picture.has_phys, raw);
        if (raw) {
            EXPECT_EQ(picture.phys_x * 35, picture.phys_y * 48) << "a pixel is 480/350 as tall";
        }
        EXPECT_EQ(people_picture_mismatch(shown.back(), picture.indexed.data(), picture.width,
                                          picture.height),
                  "");
    }
}

TEST_F(WindowTest, EachKeyHandsTheDisplayOnePictureAtMostAndNoneWhenNothingChanged) {
    const struct {
        const char* program;
        const char* title;
        std::vector<std::string> keys;
        const char* presents_at_each_wait;
    } cases[] = {
        // An arrow is two codes, and only the wait after its second one is seen; x is no key for
        // boxmove and changes nothing.
        {"boxmove",
         "boxmove \u2014 arrows move, space ends",
         {"Right", "x", "Left", "space"},
         "1\n1\n2\n2\n2\n3\n"},
        // cuberot draws again for any key: for Down and x the same picture, which is not shown
        // again.
        {"cuberot",
         "cuberot \u2014 arrows turn, a s w z move, space ends",
         {"Up", "Down", "x", "space"},
         "1\n1\n2\n2\n2\n2\n"},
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

TEST_F(WindowTest, KeysArriveAsCodePage866AndPcScanCodes) {
    const std::string codes_file = dir_ + "/codes.txt";
    auto echo = start({bin_path("key_echo"), codes_file});
    const std::string window = desktop_->find_window("key_echo");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    ASSERT_TRUE(desktop_->type(
        window, {"a", "shift+a", "alt+d", "alt+1", "ctrl+c", "ctrl+z", "Return", "BackSpace", "Tab",
                 "Left", "Home", "Delete", "KP_Home", "F1", "F10", "F12", "Print", "space"}));
    const std::string us_codes =
        "97\n65\n"                // a A
        "0\n32\n0\n120\n"         // Alt+D, Alt+1
        "3\n26\n"                 // Ctrl+C ends nothing
        "13\n8\n9\n"              // Enter, Backspace, Tab
        "0\n75\n0\n71\n0\n83\n"   // Left, Home, Delete
        "0\n71\n"                 // the keypad's Home, Num Lock off
        "0\n59\n0\n68\n0\n134\n"  // F1, F10, F12
        "32\n";                   // PrintScreen gave nothing; space
    ASSERT_TRUE(eventually([&] { return read_file(codes_file) == us_codes; }))
        << read_file(codes_file);

    // A Russian layout: its letters are code page 866 bytes, while Alt and Ctrl go by the
    // key's place on a US keyboard (В is on D, С on C).
    ASSERT_EQ(desktop_->run({"setxkbmap", "-layout", "ru"}), 0);
    ASSERT_TRUE(
        desktop_->type(window, {"Cyrillic_ef", "Cyrillic_a", "Cyrillic_io", "shift+Cyrillic_ya",
                                "alt+Cyrillic_ve", "ctrl+Cyrillic_es", "Escape"}));
    EXPECT_EQ(ends(*echo), 0) << stderr_text();
    EXPECT_EQ(read_file(codes_file), us_codes +
                                         "228\n160\n241\n159\n"  // ф а ё Я
                                         "0\n32\n3\n"            // Alt+В, Ctrl+С
                                         "27\n");
}

// Dead keys compose what code page 866 has, whichever compose table the input method reads: the
// common UTF-8 locale's (reduced), the C locale's and the user's own.
// Dead keys compose what code page 866 has, whichever table the input method reads: the reduced
// one of a UTF-8 locale, the locale's whole one, or the user's own.
TEST_F(WindowTest, DeadKeysComposeWhatCodePage866Has) {
    for (const std::string table : {"reduced", "whole", "own"}) {
        SCOPED_TRACE(table);
        fresh_desktop();
        std::map<std::string, std::string> env = {
            {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"XCOMPOSEFILE", ""}};
        if (table == "whole") {
            env["XCOMPOSEFILE"] = "/usr/share/X11/locale/en_US.UTF-8/Compose";
        } else if (table == "own") {
            env["XCOMPOSEFILE"] = dir_ + "/XCompose";
            std::ofstream(env["XCOMPOSEFILE"]) << "<dead_circumflex> <space> : \"^\"\n"
                                                  "<dead_circumflex> <a> : \"\xC3\xA2\"\n"
                                                  "<dead_diaeresis> <Cyrillic_ie> : \"\xD1\x91\"\n";
        }
        const std::string codes_file = dir_ + "/codes.txt";
        auto echo = start({bin_path("key_echo"), codes_file}, env);
        const std::string window = desktop_->find_window("key_echo");
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        ASSERT_EQ(desktop_->run({"setxkbmap", "-layout", "de"}), 0);
        ASSERT_TRUE(desktop_->type(window, {"dead_circumflex", "space", "dead_circumflex", "a", "a",
                                            "dead_diaeresis", "Cyrillic_ie", "Escape"}));
        EXPECT_EQ(ends(*echo), 0) << stderr_text();
        // Each dead key is its key's scan code (0, 40 and 0, 26 here); ^ then a is â, which code
        // page 866 lacks: nothing, and the next a is an a.
        EXPECT_EQ(read_file(codes_file), "0\n40\n94\n0\n40\n97\n0\n26\n241\n27\n");
    }
}

TEST_F(WindowTest, HeldKeyRepeats) {
    const std::string codes_file = dir_ + "/codes.txt";
    auto echo = start({bin_path("key_echo"), codes_file});
    const std::string window = desktop_->find_window("key_echo");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    ASSERT_EQ(desktop_->run({"xdotool", "windowfocus", "--sync", window}), 0);
    ASSERT_EQ(desktop_->run({"xdotool", "keydown", "x", "sleep", "1.5", "keyup", "x"}), 0);
    ASSERT_TRUE(desktop_->type(window, {"Escape"}));
    EXPECT_EQ(ends(*echo), 0) << stderr_text();
    const std::string codes = read_file(codes_file);
    EXPECT_GE(std::count(codes.begin(), codes.end(), '\n'), 5) << codes;
}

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

class FullScreenTest : public WindowTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(FullScreenTest, AltEnterFillsTheScreenAndComesBack) {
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

INSTANTIATE_TEST_SUITE_P(Aspects, FullScreenTest,
                         ::testing::Values(Placement{"", 640, 480, 32, 960},
                                           Placement{"square", 640, 350, 162, 700}),
                         [](const auto& info) {
                             return std::string(info.param.aspect) == "square" ? "Square"
                                                                               : "FourByThree";
                         });

TEST_F(WindowTest, OpenGlDrawsThePictureAsTheWindowsOwnPixelsDo) {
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

TEST_F(WindowTest, WaitingForAKeyTakesNoCpu) {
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

TEST_F(WindowTest, ALostDisplayIsReportedAndEndsWithAnError) {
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
TEST_F(WindowTest, ASigtermAsTheXServerEndsEndsTheProgramByOneOfThem) {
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

// WIREBOX_RECORD and a Ctrl+PrintScreen recording at once: both files are whole when the window
// is closed and when the X server goes away.
TEST_F(WindowTest, RecordingsAreWholeWhenTheWindowIsClosedOrTheDisplayLost) {
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the display is lost" : "the window is closed");
        if (lost) {
            ASSERT_NO_FATAL_FAILURE(fresh_desktop());
        }
        auto boxmove = start({bin_path("boxmove")}, {{"WIREBOX_RECORD", dir_ + "/session.gif"}});
        const std::string window = desktop_->find_window(boxmove_title);
        ASSERT_FALSE(window.empty()) << stderr_text();
        ASSERT_TRUE(waits_reached(1));
        ASSERT_TRUE(desktop_->type(window, {"ctrl+Print", "Right"}));
        ASSERT_TRUE(waits_reached(3));
        ASSERT_TRUE(eventually([&] { return files_in(dir_, "boxmove-").size() == 1; }));
        if (lost) {
            desktop_->end_server();
        } else {
            ASSERT_EQ(desktop_->run({"wmctrl", "-c", "boxmove"}), 0);
        }
        EXPECT_EQ(ends(*boxmove), lost ? 4 : 0) << stderr_text();
        for (const std::string& name :
             {std::string("session.gif"), files_in(dir_, "boxmove-")[0]}) {
            const GifMovie movie = read_gif(dir_ + "/" + name);
            ASSERT_TRUE(movie.ok) << name << ": " << movie.error;
            EXPECT_EQ(movie.frames.size(), 2u) << name << ": the first picture and the moved box";
        }
    }
}

TEST_F(WindowTest, AWindowDestroyedByAnotherProgramIsALostDisplay) {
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

TEST_F(WindowTest, SigtermOrSigintEndsTheProgramAtOnceByThatSignalWithKeysQueued) {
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

TEST_F(WindowTest, ASigtermIgnoredByWhoeverStartedItStaysIgnored) {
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
TEST_F(WindowTest, HoldKeepsTheFinalPictureUntilAKeyOrTheWindowCloses) {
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

// Into the pictures folder the desktop names, the whole path in the title and on standard error.
TEST_F(WindowTest, PrintScreenSavesAmongThePicturesAndSaysWhereForAMoment) {
    const std::string folder = dir_ + "/work";
    const std::string home = folder + "/home";
    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Фото\"\n";
    auto boxmove = std::make_unique<Child>(std::vector<std::string>{bin_path("boxmove")},
                                           desktop_->env({{"WIREBOX_DISPLAY", "window"},
                                                          {"LSAN_OPTIONS", lsan_options()},
                                                          {"HOME", home},
                                                          {"XDG_CONFIG_HOME", ""}}),
                                           folder, dir_ + "/stderr.txt");
    const std::string window = desktop_->find_window(boxmove_title);
    ASSERT_FALSE(window.empty()) << stderr_text();

    ASSERT_TRUE(desktop_->type(window, {"Print"}));
    const std::string pictures = home + "/Фото/wirebox";
    ASSERT_TRUE(eventually([&] { return files_in(pictures, "boxmove-").size() == 1; }));
    const std::string saved = pictures + "/" + files_in(pictures, "boxmove-")[0];
    EXPECT_TRUE(eventually([&] { return title(window) == "saved " + saved; }, 1500ms))
        << title(window);
    EXPECT_TRUE(eventually([&] { return title(window) == boxmove_title; }, 4s)) << title(window);
    EXPECT_EQ(stderr_text(), "boxmove: saved the picture \"" + saved + "\"\n");

    // Its folders gone, nothing can be saved: the title says so, standard error says where.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(desktop_->type(window, {"Print"}));
    EXPECT_TRUE(
        eventually([&] { return title(window) == "the picture could not be saved"; }, 1500ms))
        << title(window);
    EXPECT_TRUE(eventually([&] { return title(window) == boxmove_title; }, 4s)) << title(window);
    const std::string err = stderr_text();
    const std::string failed = "boxmove: the picture was not saved in \"" + folder + "\": ";
    EXPECT_NE(err.find("\n" + failed), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    ASSERT_TRUE(desktop_->type(window, {"space"}));
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
}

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

TEST(SessionExit, StandardOutputWorksAfterAnExitWithTheGraphicsModeOpen) {
    const auto result = run_program("exit_while_open", "",
                                    {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", ""}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "written at exit\n");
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
