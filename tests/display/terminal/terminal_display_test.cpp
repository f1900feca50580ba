// The terminal display end to end: a program runs in a tmux pane of its own and is driven with the
// keys a user would press.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/process.h"
#include "tmux_pane.h"

namespace wirebox::test {
namespace {

// "Для выхода в DOS нажмите ПРОБЕЛ", as the terminal shows it.
const std::string boxmove_message =
    "\xD0\x94\xD0\xBB\xD1\x8F \xD0\xB2\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\xD0\xB0 \xD0\xB2 DOS "
    "\xD0\xBD\xD0\xB0\xD0\xB6\xD0\xBC\xD0\xB8\xD1\x82\xD0\xB5 "
    "\xD0\x9F\xD0\xA0\xD0\x9E\xD0\x91\xD0\x95\xD0\x9B";

// The program in a shell that records the terminal's settings around it and its exit status.
class Tmux : public TmuxPane {
  public:
    Tmux(const std::string& program, int columns, int rows)
        : before_(file(".before")), after_(file(".after")), status_file_(file(".status")) {
        const std::string script = "stty -g > " + shell_quote(before_) +
                                   "; printf '\\033]2;earlier-title\\007'; echo earlier-content; "
                                   "WIREBOX_DISPLAY=terminal " +
                                   shell_quote(bin_path(program)) + "; echo $? > " +
                                   shell_quote(status_file_) + "; stty -g > " +
                                   shell_quote(after_) + "; echo program-ended; exec sleep 600";
        start("sh -c " + shell_quote(script), columns, rows);
    }
    // The terminal's settings before the program started and after it ended.
    bool settings_restored() const {
        const std::string before = first_word(before_);
        return !before.empty() && before == first_word(after_);
    }
    std::string status() const { return first_word(status_file_); }
    std::string title() const { return tmux("display -p -t test '#{pane_title}'"); }

  private:
    static std::string first_word(const std::string& path) {
        std::ifstream in(path);
        std::string value;
        in >> value;
        return value;
    }

    std::string before_, after_, status_file_;
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> picture_of(const std::vector<std::string>& lines) {
    return std::vector<std::string>(lines.begin() + std::min<size_t>(1, lines.size()), lines.end());
}

// Braille cells (U+2800-U+28FF) of a line: where they begin and how many there are.
struct BrailleRun {
    int first = -1;
    int count = 0;
};
BrailleRun braille_run(const std::string& line) {
    BrailleRun run;
    int column = 0;
    for (size_t i = 0; i < line.size(); ++column) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        if (length == 3 && byte == 0xE2 &&
            (static_cast<unsigned char>(line[i + 1]) & 0xFC) == 0xA0) {
            if (run.first < 0) {
                run.first = column;
            }
            ++run.count;
        }
        i += length;
    }
    return run;
}

TEST(TerminalDisplay, ShowsTheMessageAsTextAndFollowsTheKeys) {
    Tmux tmux("boxmove", 100, 30);
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, boxmove_message); }))
        << tmux.tmux("capture-pane -p -t test");
    const auto first = tmux.screen();
    EXPECT_NE(first[0].find(boxmove_message), std::string::npos) << "the message is on row 1";
    EXPECT_FALSE(contains(first, "earlier-content")) << "the picture has a screen of its own";
    EXPECT_EQ(tmux.title(), "boxmove \u2014 arrows move, space ends\n");

    tmux.keys("Right");
    ASSERT_TRUE(tmux.wait_for([&](const auto& s) { return picture_of(s) != picture_of(first); }))
        << "an arrow moves the box";
    const auto moved = tmux.screen();
    EXPECT_TRUE(contains(moved, boxmove_message));

    // Ctrl+C is a key the program ignores: the next arrow is still answered.
    tmux.keys("C-c Left");
    ASSERT_TRUE(tmux.wait_for([&](const auto& s) { return picture_of(s) == picture_of(first); }))
        << "back where it began after Ctrl+C and Left";

    tmux.keys("Space");
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, "program-ended"); }));
    EXPECT_EQ(tmux.status(), "0");
    const auto after = tmux.screen();
    EXPECT_EQ(after[0], "earlier-content") << "the terminal's earlier content is back";
    EXPECT_TRUE(tmux.settings_restored());
    EXPECT_FALSE(contains(after, boxmove_message));
    EXPECT_EQ(tmux.title(), "earlier-title\n") << "the title before is back";
}

TEST(TerminalDisplay, ResizeRedrawsAtFourToThreeCentred) {
    Tmux tmux("boxmove", 100, 30);
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, boxmove_message); }));
    tmux.tmux("resize-window -t test -x 61 -y 20");
    // Cells are taken as 1:2 when the terminal does not tell their size: 19 rows below the text
    // are 19 x 2 units high, and 4:3 of that is 50.67 cells wide.
    ASSERT_TRUE(tmux.wait_for([](const auto& s) {
        return s.size() == 20 && braille_run(s[1]).count == 51;
    })) << tmux.tmux("capture-pane -p -t test");
    const auto screen = tmux.screen();
    int rows = 0;
    for (size_t row = 1; row < screen.size(); ++row) {
        const BrailleRun run = braille_run(screen[row]);
        if (run.count > 0) {
            ++rows;
            EXPECT_EQ(run.first, 5) << "centred: (61 - 51) / 2 columns to the left, row " << row;
            EXPECT_EQ(run.count, 51) << "row " << row;
        }
    }
    EXPECT_EQ(rows, 19);
    EXPECT_TRUE(contains(screen, boxmove_message));
}

TEST(TerminalDisplay, TerminationSignalGivesTheTerminalBack) {
    Tmux tmux("boxmove", 90, 28);
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, boxmove_message); }));
    const pid_t pid = tmux.program_pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, "program-ended"); }));
    EXPECT_EQ(tmux.status(), std::to_string(128 + SIGTERM));
    EXPECT_EQ(tmux.screen()[0], "earlier-content");
    EXPECT_TRUE(tmux.settings_restored()) << "echo, line editing and signals are back";
    EXPECT_EQ(tmux.tmux("display -p -t test '#{cursor_flag}'"), "1\n") << "the cursor is shown";
    EXPECT_EQ(tmux.title(), "earlier-title\n");
}

// The pane's shell has no job control, so nothing could continue a stopped program: the kernel
// discards the stop and the program must keep its picture and raw keys. (A real stop and `fg`
// under job control: terminal_signals_test.)
TEST(TerminalDisplay, StopWithNoJobControlKeepsThePictureAndTheKeys) {
    Tmux tmux("boxmove", 90, 28);
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, boxmove_message); }));
    const auto first = tmux.screen();
    const pid_t pid = tmux.program_pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTSTP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, boxmove_message); }))
        << "the picture is shown again at once";
    tmux.keys("Right");
    ASSERT_TRUE(tmux.wait_for([&](const auto& s) { return picture_of(s) != picture_of(first); }))
        << "the keys are still read raw and answered";
    tmux.keys("Space");
    ASSERT_TRUE(tmux.wait_for([](const auto& s) { return contains(s, "program-ended"); }));
    EXPECT_EQ(tmux.status(), "0");
    EXPECT_TRUE(tmux.settings_restored());
}

TEST(TerminalDisplay, RefusesWhenNotATerminal) {
    const ProcessResult result = run_program("boxmove", "", {{"WIREBOX_DISPLAY", "terminal"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("standard input and output are not both a terminal"),
              std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace wirebox::test
