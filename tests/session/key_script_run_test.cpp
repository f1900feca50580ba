// Key scripts and key logs as a user meets them: settings of a built program, run headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;

// A literal's bytes, zeros included.
template <size_t size>
std::string bytes(const char (&text)[size]) {
    // Passing the length keeps the zeros that lead each arrow key: a string made from the bare
    // literal "\0M" would end at once and be empty. The 1 taken off is the literal's terminator.
    return std::string(text, size - 1);
}

std::map<std::string, std::string> headless(const fs::path& shots,
                                            std::map<std::string, std::string> extra = {}) {
    extra["WIREBOX_DISPLAY"] = "headless";
    extra["WIREBOX_SNAPSHOTS"] = shots.string();
    // try_emplace() leaves a value the caller gave alone and sets the other names to empty, so
    // each run states all three key settings.
    for (const char* name : {"WIREBOX_KEYS", "WIREBOX_KEY_DELAY_MS", "WIREBOX_KEYLOG"}) {
        extra.try_emplace(name, "");
    }
    return extra;
}

void expect_same_pictures(const fs::path& got, const fs::path& expected) {
    const auto names = files_in(expected);
    // Two empty directories would compare equal, so without this check a pair of runs that saved
    // nothing would pass.
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(files_in(got), names);
    for (const auto& name : names) {
        const auto a = read_png((got / name).string());
        const auto b = read_png((expected / name).string());
        // Both files must decode before their pixels are compared, or two failed reads could look
        // like equal pictures.
        ASSERT_TRUE(a.ok && b.ok) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name;
    }
}

TEST(KeyScriptRun, AScriptGivesTheSnapshotsOfItsCodesOnStandardInput) {
    // Each script stands beside the codes it must produce. Right*5 is five pairs of 0 and 'M', ten
    // codes in all; wait:1s adds none; #0 #0x48 spells out the pair that Up stands for; and the
    // Cyrillic letter becomes the single code 0xe4.
    const struct {
        const char* program;
        const char* script;
        std::string codes;
    } cases[] = {
        {"boxmove", "Right*5 Up*3 wait:1s x Left Down space",
         bytes("\0M\0M\0M\0M\0M\0H\0H\0Hx\0K\0P ")},
        {"cuberot", "Up*4 Left*3 Right*2 a s w z Down #0 #0x48 space",
         bytes("\0H\0H\0H\0H\0K\0K\0K\0M\0Maswz\0P\0H ")},
        {"boxfaces", "2 \u0444 1 Enter 3",
         "2\xe4"
         "1\r3"},
        {"boxgrow", "a*8", "aaaaaaaa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Scratch scratch;
        // The run fed by standard input is the reference, and the scripted one has to match it
        // file by file.
        const auto piped = run_program(c.program, c.codes, headless(scratch / "piped"));
        // Standard input is not read while a script types.
        const auto scripted = run_program(
            c.program, "\0M\0M  ", headless(scratch / "scripted", {{"WIREBOX_KEYS", c.script}}));
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(scripted.err, "");
        expect_same_pictures(scratch / "scripted", scratch / "piped");
    }
}

TEST(KeyScriptRun, TheEndOfTheScriptIsTheEndOfInput) {
    Scratch scratch;
    const auto result =
        run_program("boxmove", "   ", headless(scratch / "shots", {{"WIREBOX_KEYS", "Right"}}));
    // Standard input still offers spaces, and a space ends this program with status 0. Status 3
    // therefore shows that the run did not turn to them once the script was used up.
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "boxmove: keyboard input ended: the key script ended\n");
    EXPECT_EQ(files_in(scratch / "shots").size(), 4u);
}

TEST(KeyLog, ALoggedRunReplaysToTheSamePictures) {
    Scratch scratch;
    const fs::path log = scratch / "session.keys";
    // Holds repeats, plain characters, a control code, an Alt key and a letter above 127, so that
    // each kind of name has to survive being written and read back.
    const std::string codes = bytes("\0M\0M\0Mxx\0H\0H\0K1\x03\0\x2d\xe4 ");
    const auto first = run_program("cuberot", codes,
                                   headless(scratch / "first", {{"WIREBOX_KEYLOG", log.string()}}));
    ASSERT_EQ(first.status, 0) << first.err;
    // Runs of the same key are folded: three pairs of 0 and 'M' become Right*3. The pair 0, 0x2d
    // is named Alt+X, while the lone 3 is Ctrl+C.
    EXPECT_EQ(read_file(log), "Right*3 x*2 Up*2 Left 1 Ctrl+C Alt+X \u0444 space\n");
    // The leading @ makes the value a file to read the script from instead of the script itself.
    const auto replay = run_program(
        "cuberot", "", headless(scratch / "replay", {{"WIREBOX_KEYS", "@" + log.string()}}));
    ASSERT_EQ(replay.status, 0) << replay.err;
    expect_same_pictures(scratch / "replay", scratch / "first");

    // The log may be the file the script came from: it is read first, then written again.
    const auto again = run_program(
        "cuberot", "",
        headless(scratch / "again",
                 {{"WIREBOX_KEYS", "@" + log.string()}, {"WIREBOX_KEYLOG", log.string()}}));
    ASSERT_EQ(again.status, 0) << again.err;
    // The same text again: had the log been emptied before the script was read, there would have
    // been no keys to replay.
    EXPECT_EQ(read_file(log), "Right*3 x*2 Up*2 Left 1 Ctrl+C Alt+X \u0444 space\n");
}

TEST(KeyLog, AnEndInTheMiddleLeavesEveryCodeReadSoFar) {
    Scratch scratch;
    const fs::path log = scratch / "cut.keys";
    // Input ends after the lead 0 of an arrow: the program read it, so the log has it.
    const auto result =
        run_program("boxmove", bytes("\0M\0M\0"),
                    headless(scratch / "shots", {{"WIREBOX_KEYLOG", log.string()}}));
    EXPECT_EQ(result.status, 3);
    // A 0 without its second code has no key name, so it is written as the bare code #0, which a
    // script can type again.
    EXPECT_EQ(read_file(log), "Right*2 #0\n");
}

TEST(KeyLog, APipeGetsTheLogToo) {
    Scratch scratch;
    // Standard output is a pipe here; the program's own text goes to its screen.
    const auto result =
        run_program("boxmove", bytes("\0M\0M\0H "),
                    headless(scratch / "shots", {{"WIREBOX_KEYLOG", "/dev/stdout"}}));
    EXPECT_EQ(result.status, 0) << result.err;
    // The whole output is compared, so program text mixed into the pipe would fail here as well.
    EXPECT_EQ(result.out, "Right*2 Up space\n");
}

TEST(KeyLog, AFailedWriteIsToldOnceAndTheProgramGoesOn) {
    Scratch scratch;
    const auto result = run_program("boxmove", bytes("\0M\0Mx\0H "),
                                    headless(scratch / "shots", {{"WIREBOX_KEYLOG", "/dev/full"}}));
    EXPECT_EQ(result.status, 0);
    // The exact text shows that the message came once, although more keys followed the failed
    // write.
    EXPECT_EQ(result.err,
              "boxmove: the key log \"/dev/full\" stopped: no space left on the device\n");
    // Eight codes give nine snapshots, so the keys after the failure still took effect.
    EXPECT_EQ(files_in(scratch / "shots").size(), 9u);
}

}  // namespace
}  // namespace wirebox::test
