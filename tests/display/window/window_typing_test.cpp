// Keys typed into a real window as a user types them, and the codes the program reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "support/files.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/process.h"
#include "window_programs.h"
#include "x_desktop.h"

namespace wirebox::test {
namespace {

using WindowTyping = WindowProgramTest;

TEST_F(WindowTyping, ArrowsMoveTheBoxAsTheirCodesDoAndPrintScreenSavesThePicture) {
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

TEST_F(WindowTyping, KeysArriveAsCodePage866AndPcScanCodes) {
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

// Dead keys compose what code page 866 has, whichever table the input method reads: the reduced
// one of a UTF-8 locale, the locale's whole one, or the user's own.
TEST_F(WindowTyping, DeadKeysComposeWhatCodePage866Has) {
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

TEST_F(WindowTyping, HeldKeyRepeats) {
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

}  // namespace
}  // namespace wirebox::test
