// The window on a real X server: keys typed as a user types them, pictures read back.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/png_read.h"
#include "support/process.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

// Names in dir that start with prefix, sorted because readdir promises no order. A directory that
// cannot be opened gives an empty list, so callers can poll for one that does not exist yet.
std::vector<std::string> files_in(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0) {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty text, which lets a test poll it before the program
// has made it.
std::string read_file(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives each test its own X desktop and working directory. A test starts a program, finds its
// window, waits for the first getch and only then types. The number of snapshots serves as the
// count of getch calls, so it tells a test when typed keys have been taken.
class WindowTest : public ::testing::Test {
  protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can use
    // desktop_ without checking it.
    void SetUp() override {
        if (!XDesktop::xvfb_installed()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        }
        desktop_ = std::make_unique<XDesktop>();
        ASSERT_TRUE(desktop_->ok()) << desktop_->problem();
        dir_ = desktop_->dir();
    }

    // Starts a program in a window on the desktop, with snapshots into dir/shots.
    std::unique_ptr<Child> start(const std::vector<std::string>& argv,
                                 std::map<std::string, std::string> env = {}) {
        // env is a copy, and the values set here replace those a caller passed under the same
        // names.
        env["WIREBOX_DISPLAY"] = "window";
        // In the sanitizer build: the libraries SDL loads and unloads for X leave a few
        // allocations at exit. Address and undefined-behaviour checks stay on.
        env["LSAN_OPTIONS"] = "detect_leaks=0";
        env["WIREBOX_SNAPSHOTS"] = dir_ + "/shots";
        return std::make_unique<Child>(argv, desktop_->env(env), dir_, dir_ + "/stderr.txt");
    }

    // Counts names with a leading zero, such as 0007.png; 0 while the directory is not there.
    int snapshots() const { return static_cast<int>(files_in(dir_ + "/shots", "0").size()); }

    // Waits until the program has called getch `count` times.
    bool waits_reached(int count) {
        return eventually([&] { return snapshots() >= count; });
    }

    // Uses EXPECT because an ASSERT can only stand in a function returning void; the status is
    // returned even after a timeout, with standard error in the message.
    int ends(Child& child) {
        int status = -1;
        EXPECT_TRUE(child.wait(20s, status)) << "still running; stderr: " << stderr_text();
        return status;
    }

    std::string stderr_text() const { return read_file(dir_ + "/stderr.txt"); }

    // Outlives the Child objects, which are locals of the test bodies and so are destroyed before
    // the desktop.
    std::unique_ptr<XDesktop> desktop_;
    std::string dir_;
};

// Plays the same moves twice, once typed into a window and once as bytes to a headless run, and
// expects equal pictures at each getch. The headless run then also serves as the reference for the
// picture PrintScreen saved.
TEST_F(WindowTest, ArrowsMoveTheBoxAsTheirCodesDoAndPrintScreenSavesThePicture) {
    auto boxmove = start({bin_path("boxmove")});
    const std::string window = desktop_->find_window("boxmove");
    ASSERT_FALSE(window.empty()) << "no window titled boxmove; stderr: " << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    ASSERT_TRUE(desktop_->type(window, {"Right", "Right", "Up", "Print"}));
    // getch was called for the first picture and twice (0, then the scan code) per arrow.
    ASSERT_TRUE(waits_reached(7));
    // Waits for the saved picture before the space that ends the program; its contents are read
    // only after the exit, when nothing writes to it any more.
    ASSERT_TRUE(eventually([&] { return files_in(dir_, "boxmove-").size() == 1; }));
    ASSERT_TRUE(desktop_->type(window, {"space"}));
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();

    // The same moves as key codes, headless: the same pictures, and PrintScreen was no key.
    const std::string headless_shots = dir_ + "/headless";
    // The length 7 is given because the text holds zero bytes, at the first of which a plain C
    // string would end. M and H are scan codes 77 (Right) and 72 (Up), and the last byte is the
    // space.
    const auto headless =
        run_program("boxmove", std::string("\0M\0M\0H ", 7),
                    {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", headless_shots}});
    ASSERT_EQ(headless.status, 0) << headless.err;
    const auto expected = files_in(headless_shots, "0");
    // Comparing the lists of names also compares the number of getch calls: a PrintScreen passed
    // on as a key would leave extra snapshots on the window's side.
    ASSERT_EQ(files_in(dir_ + "/shots", "0"), expected);
    for (const auto& name : expected) {
        EXPECT_EQ(read_png(dir_ + "/shots/" + name).pixels,
                  read_png(headless_shots + "/" + name).pixels)
            << name;
    }

    const auto saved = files_in(dir_, "boxmove-");
    ASSERT_EQ(saved.size(), 1u);
    // The time in the name varies, so only the length is compared, 27 characters.
    EXPECT_EQ(saved[0].size(), std::string("boxmove-YYYYMMDD-HHMMSS.png").size()) << saved[0];
    const PngImage picture = read_png(dir_ + "/" + saved[0]);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 350);
    EXPECT_EQ(picture.palette_size, 16);
    ASSERT_TRUE(picture.has_phys);
    // Density is in pixels per unit, so a taller pixel means a smaller phys_y: 4800 across and
    // 3500 down would satisfy this, as 4800 x 35 = 3500 x 48 = 168000.
    EXPECT_EQ(picture.phys_x * 35, picture.phys_y * 48) << "a pixel is 480/350 as tall as wide";
    // Saved after the third move: what getch showed the seventh time.
    EXPECT_EQ(picture.pixels, read_png(headless_shots + "/0007.png").pixels);
}

// Types into key_echo and compares the whole file of codes, so an extra code fails the test as
// surely as a missing or wrong one.
TEST_F(WindowTest, KeysArriveAsCodePage866AndPcScanCodes) {
    const std::string codes_file = dir_ + "/codes.txt";
    auto echo = start({bin_path("key_echo"), codes_file});
    const std::string window = desktop_->find_window("key_echo");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    ASSERT_TRUE(desktop_->type(window, {"a", "shift+a", "alt+d", "alt+1", "ctrl+c", "ctrl+z",
                                        "Return", "BackSpace", "Tab", "Left", "Home", "Delete",
                                        "KP_Home", "F1", "F10", "F11", "F12", "Print", "space"}));
    const std::string us_codes =
        "97\n65\n"                        // a A
        "0\n32\n0\n120\n"                 // Alt+D, Alt+1
        "3\n26\n"                         // Ctrl+C ends nothing
        "13\n8\n9\n"                      // Enter, Backspace, Tab
        "0\n75\n0\n71\n0\n83\n"           // Left, Home, Delete
        "0\n71\n"                         // the keypad's Home, Num Lock off
        "0\n59\n0\n68\n0\n133\n0\n134\n"  // F1, F10, F11, F12
        "32\n";                           // PrintScreen gave nothing; space
    // key_echo flushes after each code, so the file can be compared while it runs. The codes must
    // all be in before the layout changes below, or keys still under way could be read by the new
    // layout.
    ASSERT_TRUE(eventually([&] { return read_file(codes_file) == us_codes; }))
        << read_file(codes_file);

    // A Russian layout: its letters are code page 866 bytes, while Alt and Ctrl go by the
    // key's place on a US keyboard (В is on D, С on C).
    ASSERT_EQ(desktop_->run({"setxkbmap", "-layout", "ru"}), 0);
    // Escape comes last because key_echo stops after writing 27.
    ASSERT_TRUE(
        desktop_->type(window, {"Cyrillic_ef", "Cyrillic_a", "Cyrillic_io", "shift+Cyrillic_ya",
                                "alt+Cyrillic_ve", "ctrl+Cyrillic_es", "Escape"}));
    EXPECT_EQ(ends(*echo), 0) << stderr_text();
    EXPECT_EQ(read_file(codes_file), us_codes +
                                         "228\n160\n241\n159\n"  // ф а ё Я
                                         "0\n32\n3\n"            // Alt+В, Ctrl+С
                                         "27\n");
}

TEST_F(WindowTest, HeldKeyRepeats) {
    const std::string codes_file = dir_ + "/codes.txt";
    auto echo = start({bin_path("key_echo"), codes_file});
    const std::string window = desktop_->find_window("key_echo");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    // The keydown below names no window and goes to whichever has the focus, so the focus must
    // have arrived first.
    ASSERT_EQ(desktop_->run({"xdotool", "windowfocus", "--sync", window}), 0);
    // One xdotool run presses, sleeps and releases, so the key stays down for 1.5 seconds.
    ASSERT_EQ(desktop_->run({"xdotool", "keydown", "x", "sleep", "1.5", "keyup", "x"}), 0);
    ASSERT_TRUE(desktop_->type(window, {"Escape"}));
    EXPECT_EQ(ends(*echo), 0) << stderr_text();
    const std::string codes = read_file(codes_file);
    // One line a code, Escape's included: an x that did not repeat would give 2 lines, so 5 means
    // at least four x codes.
    EXPECT_GE(std::count(codes.begin(), codes.end(), '\n'), 5) << codes;
}

// Where screen pixel (x, y) of the picture lands at full screen, 1280 x 1024.
struct Placement {
    const char* aspect;   // WIREBOX_ASPECT; empty for 4:3
    int window_width_px;  // the window's size before, on this 1280 x 1024 desktop
    int window_height_px;
    // The picture is centred: (1024 - 960) / 2 = 32 for 4:3 and (1024 - 700) / 2 = 162 for square
    // pixels.
    int top_px;     // the picture's top row
    // At the full width of 1280, 4:3 gives 1280 x 3 / 4 = 960 rows; square pixels are doubled both
    // ways, 350 x 2 = 700.
    int height_px;  // its height
};

// googletest finds this by argument-dependent lookup and prints the aspect instead of the struct's
// raw bytes.
void PrintTo(const Placement& placement, std::ostream* out) {
    *out << (*placement.aspect != '\0' ? placement.aspect : "4:3");
}

class FullScreenTest : public WindowTest, public ::testing::WithParamInterface<Placement> {};

// Goes to full screen and back, checking the window's size both ways and, in between, single
// pixels of a screenshot against the expected placement.
TEST_P(FullScreenTest, AltEnterFillsTheScreenAndComesBack) {
    const Placement placement = GetParam();
    auto boxmove = start({bin_path("boxmove")}, {{"WIREBOX_ASPECT", placement.aspect}});
    const std::string window = desktop_->find_window("boxmove");
    ASSERT_FALSE(window.empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    int width = 0, height = 0;
    ASSERT_TRUE(desktop_->window_size(window, width, height));
    const int normal_width = width, normal_height = height;
    EXPECT_EQ(normal_width, placement.window_width_px);
    EXPECT_EQ(normal_height, placement.window_height_px);

    ASSERT_TRUE(desktop_->type(window, {"alt+Return"}));
    // The polling lambda writes width and height, so the message shows the last size seen.
    ASSERT_TRUE(eventually([&] {
        return desktop_->window_size(window, width, height) && width == XDesktop::width_px &&
               height == XDesktop::height_px;
    })) << width
        << " x " << height;

    // The frame of the drawing area: light cyan, its top edge on screen row 50, left on column 50.
    const auto row_of = [&](double y) {
        // Takes the middle of the enlarged row, away from its borders. Row 50 at 4:3: 50.5 x 960 /
        // 350 = 138.5, cut to 138, plus 32 gives 170; with square pixels, 101 + 162 = 263.
        return placement.top_px + static_cast<int>((y + 0.5) * placement.height_px / 350);
    };
    const uint32_t cyan = 0x55FFFF;
    Screenshot shot;
    // The window can have its new size before the picture is drawn in it, so screenshots are taken
    // until the top edge shows. The checks below all use the last one.
    ASSERT_TRUE(eventually([&] {
        shot = desktop_->screenshot();
        return shot.width == XDesktop::width_px && shot.at(640, row_of(50)) == cyan;
    })) << "the frame's top edge is not where the picture should be";
    // The rows just outside the picture: 31 and 992 for 4:3, 161 and 862 for square pixels.
    EXPECT_EQ(shot.at(640, placement.top_px - 1), 0u) << "letterbox above";
    EXPECT_EQ(shot.at(640, placement.top_px + placement.height_px), 0u) << "letterbox below";
    // 640 columns fill 1280, so screen column 50 covers 100 and 101, and 102 already belongs to
    // column 51.
    EXPECT_EQ(shot.at(2 * 50, row_of(175)), cyan) << "left edge, two columns per pixel";
    EXPECT_EQ(shot.at(2 * 50 + 1, row_of(175)), cyan);
    EXPECT_EQ(shot.at(2 * 50 + 2, row_of(175)), 0u) << "sharp: nothing bleeds beside it";
    // The frame spans columns 50 to 589; 1179 is the second half of the last one.
    EXPECT_EQ(shot.at(2 * 589 + 1, row_of(175)), cyan) << "right edge";
    EXPECT_EQ(shot.at(640, row_of(299)), cyan) << "bottom edge";
    EXPECT_EQ(shot.at(2 * 60, row_of(60)), 0u) << "inside the drawing area, away from the box";

    ASSERT_TRUE(desktop_->type(window, {"alt+Return"}));
    EXPECT_TRUE(eventually([&] {
        return desktop_->window_size(window, width, height) && width == normal_width &&
               height == normal_height;
    })) << width
        << " x " << height;
    EXPECT_TRUE(boxmove->running()) << "Alt+Enter is no key for the program";
    // A key taken by getch would lead to another getch and so to a second snapshot.
    EXPECT_EQ(snapshots(), 1) << "nor was it a key for getch";

    // The window manager's close button.
    ASSERT_EQ(desktop_->run({"wmctrl", "-c", "boxmove"}), 0);
    EXPECT_EQ(ends(*boxmove), 0) << stderr_text();
}

INSTANTIATE_TEST_SUITE_P(Aspects, FullScreenTest,
                         ::testing::Values(Placement{"", 640, 480, 32, 960},
                                           Placement{"square", 640, 350, 162, 700}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // 4:3 that PrintTo writes cannot be used here.
                             return std::string(info.param.aspect) == "square" ? "Square"
                                                                               : "FourByThree";
                         });

// Compares the context switches of all the program's threads before and after one idle second.
TEST_F(WindowTest, WaitingForAKeyTakesNoCpu) {
    auto boxmove = start({bin_path("boxmove")});
    ASSERT_FALSE(desktop_->find_window("boxmove").empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    // Lets the work of starting up die down before the first count.
    std::this_thread::sleep_for(300ms);
    // Every thread's wake-ups: a timer or a polling loop would show here.
    const auto switches = [&] {
        long total = 0;
        const std::string tasks = "/proc/" + std::to_string(boxmove->pid()) + "/task";
        for (const auto& task : files_in(tasks, "")) {
            // The directory's own entries are not threads.
            if (task == "." || task == "..") {
                continue;
            }
            std::ifstream status(tasks + "/" + task + "/status");
            for (std::string line; std::getline(status, line);) {
                // A thread that blocks and wakes adds to the voluntary count, one that is
                // preempted to the other, so both are summed.
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                    // Reads the number after the colon; atol skips the white space before it.
                    total += std::atol(line.c_str() + line.find(':') + 1);
                }
            }
        }
        return total;
    };
    const long before = switches();
    std::this_thread::sleep_for(1s);
    // Leaves room for a stray switch or two, while a loop waking every 100 ms would add about 10.
    EXPECT_LE(switches() - before, 2) << "the process woke up while it waited for a key";
    EXPECT_EQ(snapshots(), 1);
}

TEST_F(WindowTest, ALostDisplayIsReportedAndEndsWithAnError) {
    auto boxmove = start({bin_path("boxmove")});
    ASSERT_FALSE(desktop_->find_window("boxmove").empty()) << stderr_text();
    ASSERT_TRUE(waits_reached(1));
    desktop_->end_server();
    // Tells a lost display apart from an ordinary end, since closing the window gives 0.
    EXPECT_EQ(ends(*boxmove), 4);
    // Compares all of standard error, so a second message, from a library for instance, would fail
    // the test too.
    EXPECT_EQ(stderr_text(), "wirebox: the display was lost: the connection to the X server " +
                                 desktop_->display() + " was lost\n");
}

// A plain TEST without the fixture: it needs no X server, so it runs even where Xvfb is not
// installed.
TEST(WindowOpen, NoWindowSystemIsAGraphicsErrorWithTheReason) {
    // Both display variables are overridden, so that the desktop the tests are run from cannot
    // supply a window.
    const auto result = run_program("boxmove", "x",
                                    {{"WIREBOX_DISPLAY", "window"},
                                     {"DISPLAY", ":31999"},
                                     {"LSAN_OPTIONS", "detect_leaks=0"},
                                     {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Graphics error: Graphics hardware not detected"), std::string::npos)
        << result.out;
    // Only the start is fixed; the reason after it is left open, but it must not be empty of a
    // line end.
    EXPECT_EQ(result.err.rfind("wirebox: no display: no window could be opened: ", 0), 0u)
        << result.err;
    // The whole report has to fit on one line, whatever the reason says.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

}  // namespace
}  // namespace wirebox::test
