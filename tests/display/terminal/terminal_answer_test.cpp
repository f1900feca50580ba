// A terminal that answers the display's questions late, as over a slow link: its answers are no
// keys, so the program's first picture stays until a real key, and that key is the first read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What xterm (not as a VT340) answers: its device attributes, no sixel graphics, and the status.
const std::string xterm_answers = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[?2;1;0S\x1b[0n";

struct LateAnswer {
    std::chrono::milliseconds after;
    std::string key;     // what the terminal sends for the real key typed after the answers
    std::string logged;  // the key log then
    size_t codes;        // what getch returns for it: an extended key is two
};

TEST(TerminalAnswers, ALateAnswerIsNoKeyAndTheFirstPictureStaysUntilARealKey) {
    const LateAnswer cases[] = {
        {310ms, "x", "x\n", 1},
        {500ms, "\x1b[C", "Right\n", 2},
        {2000ms, "\x1b", "Esc\n", 1},
    };
    for (const LateAnswer& c : cases) {
        SCOPED_TRACE(std::to_string(c.after.count()) + " ms");
        const Scratch scratch;
        PtyOptions options;
        options.env = {{"WIREBOX_DISPLAY", "terminal"},
                       {"WIREBOX_KEYLOG", (scratch / "keys").string()},
                       {"WIREBOX_SNAPSHOTS", (scratch / "shots").string()}};
        PtyProgram program("boxgrow", options);
        ASSERT_TRUE(program.wait_for_output("\x1b[5n")) << program.errors();
        // Past the display's own wait for the answers, counted from when it asked.
        std::this_thread::sleep_for(c.after);
        program.type(xterm_answers);
        program.type(c.key);
        // boxgrow draws a step for every code; the answers made no picture, so the first one
        // is followed by one per code.
        const size_t pictures = 1 + c.codes;
        ASSERT_TRUE(within(20s, [&] {
            return read_file(scratch / "keys") == c.logged &&
                   finished_snapshots(scratch / "shots").size() >= pictures;
        })) << read_file(scratch / "keys") << program.errors();
        const std::vector<std::string> got = finished_snapshots(scratch / "shots");
        ASSERT_EQ(got.size(), pictures);

        // The picture after the key is the one as many codes give headless.
        const Scratch headless;
        run_program("boxgrow", std::string(c.codes, 'x'),
                    {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", headless.path()}});
        const std::vector<std::string> expected = finished_snapshots(headless.path());
        ASSERT_GT(expected.size(), c.codes);
        EXPECT_EQ(read_file(scratch / "shots" / got.back()),
                  read_file(headless / expected[c.codes]));

        program.hang_up();
        int status = -1;
        ASSERT_TRUE(program.wait_exit(20s, status));
        EXPECT_EQ(status, 3) << program.errors();
    }
}

}  // namespace
}  // namespace wirebox::test
