// Settings and arguments as a user meets them on a built program: what is not understood is
// refused with one line and status 2 before anything opens or is written; what is understood is
// understood in any case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// Every file and folder below `root`, with what it holds or points to.
std::map<std::string, std::string> tree(const fs::path& root) {
    // The map sorts by relative path, so two results compare equal however the walk happened to
    // order the entries. Folder symlinks are listed but not entered, which is the iterator's
    // default.
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // The symlink test has to come first, because is_directory and read_file both follow
        // links. Here link.keys becomes "-> " and its target's path, so a link swapped for a plain
        // file with the same text still shows as a change.
        found[name] = entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
                      : entry.is_directory() ? "folder"
                                             : read_file(entry.path());
    }
    return found;
}

// One run that must be refused: env is laid over the settings the test gives to each run, and err
// carries its own newline because it is compared whole.
struct Refusal {
    Env env;
    std::vector<std::string> arguments;
    std::string err;  // all of standard error, after "boxmove: "
};

// Builds a folder of awkward files, then starts boxmove once for each case and checks the status,
// both output streams and the folder itself. The checks are EXPECT, so one wrong case does not
// hide those after it.
TEST(Refusals, EveryValueNotUnderstoodIsOneLineAndStatusTwoBeforeAnythingOpensOrIsWritten) {
    Scratch scratch;
    const std::string dir = scratch.path().string();
    const std::string shots = dir + "/shots";
    fs::create_directory(shots);
    fs::create_directory(dir + "/folder");
    fs::create_directory(dir + "/dir.gif");
    std::ofstream(dir + "/bad.keys") << "Right Up\n  Rigth\n";
    // The text is there to be lost: a run that emptied or rewrote same.gif would change what tree
    // reads from it.
    std::ofstream(dir + "/same.gif") << "earlier";
    // A hard link gives one file two unrelated names, so comparing the paths as text, even tidied
    // up, cannot show that WIREBOX_KEYLOG and WIREBOX_RECORD would share it.
    fs::create_hard_link(dir + "/same.gif", dir + "/linked.keys");
    std::ofstream(dir + "/target") << "keep";
    fs::create_symlink(dir + "/target", dir + "/link.keys");

    const std::string display =
        "; accepted: window, terminal, headless (in any case), or unset to choose by itself\n";
    const std::string aspect = "; accepted: square (in any case), or unset for the 4:3 shape\n";
    const std::string hold =
        "; accepted: on, to keep the final picture until a key, or off (in any case)\n";
    const std::string capture =
        "; accepted: raw (in any case) for 640 x 350, or unset for 1400 x 1050 at 4:3\n";
    const std::string delay =
        "; accepted: a whole number of milliseconds from 0 to 60000, or unset for 400\n";
    const std::string not_a_key =
        " is not a key: the keys are Left Right Up Down Home End PgUp PgDn Ins Del F1\u2026F12 "
        "Enter Esc Tab Backspace space, or one character (a, Z, \u0444, 1)\n";
    const std::string only_arguments =
        "; the only ones are --help and --version, and settings are variables, as in "
        "WIREBOX_DISPLAY=terminal boxmove\n";
    const std::string one_file = "; give each a file of its own\n";

    // Numbers sit just past the limits: 60001 above 60000, -1 below 0. An escape or newline in a
    // value is expected back in visible form, \x1B or \n, which keeps the refusal to one line. In
    // "Up Up Rigth space" the first three words start at columns 1, 4 and 7, so the third token is
    // at column 7. The pair new.gif and ./new.gif names a file that does not exist yet, so
    // sameness must be found without one to look at; the message gives the WIREBOX_KEYLOG
    // spelling.
    const Refusal cases[] = {
        {{{"WIREBOX_DISPLAY", "screen"}}, {}, "WIREBOX_DISPLAY is \"screen\"" + display},
        {{{"WIREBOX_DISPLAY", "hologram"}}, {}, "WIREBOX_DISPLAY is \"hologram\"" + display},
        {{{"WIREBOX_DISPLAY", "\x1b[2J"}}, {}, "WIREBOX_DISPLAY is \"\\x1B[2J\"" + display},
        {{{"WIREBOX_DISPLAY", "head\nless"}}, {}, "WIREBOX_DISPLAY is \"head\\nless\"" + display},
        {{{"WIREBOX_ASPECT", "bogus"}}, {}, "WIREBOX_ASPECT is \"bogus\"" + aspect},
        {{{"WIREBOX_ASPECT", "4:3"}}, {}, "WIREBOX_ASPECT is \"4:3\"" + aspect},
        {{{"WIREBOX_ASPECT", " square"}}, {}, "WIREBOX_ASPECT is \" square\"" + aspect},
        {{{"WIREBOX_ASPECT", "squares"}}, {}, "WIREBOX_ASPECT is \"squares\"" + aspect},
        {{{"WIREBOX_HOLD", "yes"}}, {}, "WIREBOX_HOLD is \"yes\"" + hold},
        {{{"WIREBOX_HOLD", "1"}}, {}, "WIREBOX_HOLD is \"1\"" + hold},
        {{{"WIREBOX_CAPTURE", "big"}}, {}, "WIREBOX_CAPTURE is \"big\"" + capture},
        {{{"WIREBOX_CAPTURE", "raw "}}, {}, "WIREBOX_CAPTURE is \"raw \"" + capture},
        {{{"WIREBOX_CAPTURE", "4:3"}}, {}, "WIREBOX_CAPTURE is \"4:3\"" + capture},
        {{{"WIREBOX_KEY_DELAY_MS", "fast"}}, {}, "WIREBOX_KEY_DELAY_MS is \"fast\"" + delay},
        {{{"WIREBOX_KEY_DELAY_MS", "60001"}}, {}, "WIREBOX_KEY_DELAY_MS is \"60001\"" + delay},
        {{{"WIREBOX_KEY_DELAY_MS", "-1"}}, {}, "WIREBOX_KEY_DELAY_MS is \"-1\"" + delay},
        {{{"WIREBOX_KEY_DELAY_MS", " 5"}}, {}, "WIREBOX_KEY_DELAY_MS is \" 5\"" + delay},
        {{{"WIREBOX_KEY_DELAY_MS", "1e3"}}, {}, "WIREBOX_KEY_DELAY_MS is \"1e3\"" + delay},
        // 2^32 + 400: the default again, were it read modulo 32 bits.
        {{{"WIREBOX_KEY_DELAY_MS", "4294967696"}},
         {},
         "WIREBOX_KEY_DELAY_MS is \"4294967696\"" + delay},
        {{{"WIREBOX_KEYS", "Up Up Rigth space"}},
         {},
         "WIREBOX_KEYS: \"Rigth\" at line 1, column 7 (token 3)" + not_a_key},
        {{{"WIREBOX_KEYS", "@" + dir + "/bad.keys"}},
         {},
         "WIREBOX_KEYS file \"" + dir + "/bad.keys\": \"Rigth\" at line 2, column 3 (token 3)" +
             not_a_key},
        {{{"WIREBOX_KEYS", "@" + dir + "/missing.keys"}},
         {},
         "WIREBOX_KEYS names the file \"" + dir +
             "/missing.keys\", which cannot be read: No such file or directory\n"},
        {{{"WIREBOX_KEYS", "@" + dir + "/folder"}},
         {},
         "WIREBOX_KEYS names the file \"" + dir +
             "/folder\", which cannot be read: Is a directory\n"},
        {{{"WIREBOX_KEYLOG", dir + "/folder"}},
         {},
         "WIREBOX_KEYLOG is \"" + dir + "/folder\", which cannot be written: Is a directory\n"},
        {{{"WIREBOX_KEYLOG", dir + "/no/such.keys"}},
         {},
         "WIREBOX_KEYLOG is \"" + dir +
             "/no/such.keys\", which cannot be written: No such file or directory\n"},
        {{{"WIREBOX_KEYLOG", dir + "/link.keys"}},
         {},
         "WIREBOX_KEYLOG is \"" + dir +
             "/link.keys\", which cannot be written: it is a symlink; it was left alone\n"},
        {{{"WIREBOX_RECORD", dir + "/missing/s.gif"}},
         {},
         "WIREBOX_RECORD is \"" + dir +
             "/missing/s.gif\": cannot create it: No such file or directory\n"},
        {{{"WIREBOX_RECORD", dir + "/dir.gif"}},
         {},
         "WIREBOX_RECORD is \"" + dir + "/dir.gif\": cannot create it: Is a directory\n"},
        {{{"WIREBOX_KEYLOG", dir + "/new.gif"}, {"WIREBOX_RECORD", dir + "/./new.gif"}},
         {},
         "WIREBOX_KEYLOG and WIREBOX_RECORD name the same file, \"" + dir + "/new.gif\"" +
             one_file},
        {{{"WIREBOX_KEYLOG", dir + "/linked.keys"}, {"WIREBOX_RECORD", dir + "/same.gif"}},
         {},
         "WIREBOX_KEYLOG and WIREBOX_RECORD name the same file, \"" + dir + "/linked.keys\"" +
             one_file},
        {{{"WIREBOX_RECORD", shots + "/00000001.png"}, {"WIREBOX_SNAPSHOTS", shots + "/"}},
         {},
         "WIREBOX_RECORD is \"" + shots +
             "/00000001.png\", a picture name of the WIREBOX_SNAPSHOTS folder \"" + shots +
             "/\", which the snapshots replace; give it another name or folder\n"},
        {{{"WIREBOX_KEYLOG", shots}, {"WIREBOX_SNAPSHOTS", shots}},
         {},
         "WIREBOX_KEYLOG and WIREBOX_SNAPSHOTS name the same file, \"" + shots + "\"" + one_file},
        {{}, {"extra"}, "unknown argument \"extra\"" + only_arguments},
        {{}, {"-d", "window"}, "unknown argument \"-d window\"" + only_arguments},
        {{}, {"--help", "me"}, "unknown argument \"--help me\"" + only_arguments},
        {{}, {"-h"}, "unknown argument \"-h\"" + only_arguments},
        // Arguments first, then the values, and only then the files they name: no file is read,
        // made or locked for a run that does not start.
        {{{"WIREBOX_ASPECT", "bogus"}}, {"extra"}, "unknown argument \"extra\"" + only_arguments},
        {{{"WIREBOX_DISPLAY", "screen"}, {"WIREBOX_KEYS", "@" + dir + "/missing.keys"}},
         {},
         "WIREBOX_DISPLAY is \"screen\"" + display},
        {{{"WIREBOX_CAPTURE", "big"}, {"WIREBOX_RECORD", dir + "/s.gif"}},
         {},
         "WIREBOX_CAPTURE is \"big\"" + capture},
        {{{"WIREBOX_KEY_DELAY_MS", "fast"}, {"WIREBOX_KEYLOG", dir + "/new.keys"}},
         {},
         "WIREBOX_KEY_DELAY_MS is \"fast\"" + delay},
    };
    // Taken once, after the last file above is made. Each run is held to this same picture, so
    // anything a run leaves behind fails its own case and the later ones too.
    const std::map<std::string, std::string> before = tree(scratch.path());
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.err);
        // Unless a case says otherwise, the run is headless and has a snapshot folder that does
        // not exist; were it made, new-shots would appear in the tree.
        Env env = {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir + "/new-shots"}};
        // Only the case's own: an empty value unsets a setting the test's caller may have.
        for (const char* name :
             {"WIREBOX_ASPECT", "WIREBOX_HOLD", "WIREBOX_SAVE_DIR", "WIREBOX_CAPTURE",
              "WIREBOX_RECORD", "WIREBOX_KEYS", "WIREBOX_KEY_DELAY_MS", "WIREBOX_KEYLOG"}) {
            env[name] = "";
        }
        // Laid on last, so the case's values replace both the blanks and the two defaults; the
        // other way round, the blanks would wipe out the values under test.
        for (const auto& [name, value] : c.env) {
            env[name] = value;
        }
        const ProcessResult run = run_program("boxmove", " ", env, c.arguments);
        EXPECT_EQ(run.status, 2);
        // Equality, not a search, also proves that nothing precedes or follows the one line.
        EXPECT_EQ(run.err, "boxmove: " + c.err);
        EXPECT_EQ(run.out, "") << "no \"Graphics error\": the screen never opened";
        EXPECT_EQ(tree(scratch.path()), before);
    }
}

// Each set must let boxmove run to a normal end with nothing on standard error. Besides mixed case
// it covers an empty value, taken as unset, and 60000, the largest delay allowed.
TEST(Settings, AreUnderstoodInAnyCase) {
    const Env understood[] = {
        {{"WIREBOX_DISPLAY", "Headless"}},
        {{"WIREBOX_DISPLAY", "HEADLESS"}, {"WIREBOX_ASPECT", "Square"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_ASPECT", ""}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_HOLD", "ON"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_HOLD", "Off"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_CAPTURE", "Raw"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_KEY_DELAY_MS", "60000"}},
    };
    for (const Env& env : understood) {
        const ProcessResult result = run_program("boxmove", "M ", env);
        // The map is sorted by name, so the label shows the value of the last name: ON for the
        // first WIREBOX_HOLD row, but headless for the WIREBOX_CAPTURE one, as WIREBOX_DISPLAY
        // sorts after it.
        EXPECT_EQ(result.status, 0) << env.rbegin()->second << ": " << result.err;
        EXPECT_EQ(result.err, "");
    }
}

TEST(Arguments, HelpAndVersionAnswerOnStandardOutputWithoutOpeningAnything) {
    for (const std::string program : {"cuberot", "boxgrow", "boxscale", "boxfaces", "boxmove"}) {
        Scratch scratch;
        const Env env = {{"WIREBOX_SNAPSHOTS", scratch / "shots"}};
        const ProcessResult help = run_program(program, "", env, {"--help"});
        EXPECT_EQ(help.status, 0) << program << ": " << help.err;
        EXPECT_EQ(help.err, "") << program;
        // Searching backwards from position 0 can match only at position 0, so this asks whether
        // the help starts with the usage line.
        EXPECT_EQ(help.out.rfind("Usage: " + program + " [--help | --version]\n", 0), 0u)
            << help.out;
        for (const char* told : {"Keys:\n", "F11", "WIREBOX_DISPLAY=", "WIREBOX_HOLD=on"}) {
            EXPECT_NE(help.out.find(told), std::string::npos) << program << ": " << told;
        }
        EXPECT_TRUE(help.out.ends_with("man " + program + "\n")) << help.out;

        const ProcessResult version = run_program(program, "", env, {"--version"});
        EXPECT_EQ(version.status, 0) << program;
        // The version is joined to the literals on either side by the compiler, so WIREBOX_VERSION
        // must be defined as a quoted string.
        EXPECT_EQ(version.out, program + " (wirebox) " WIREBOX_VERSION "\n");
        EXPECT_FALSE(fs::exists(scratch / "shots")) << program;
    }
}

// On Linux every write to /dev/full fails as if the disk were full. The shell makes the
// redirection and ends with boxmove's own status, which must be 1 here, not the 2 of a refused
// setting.
TEST(Arguments, HelpThatCannotBeWrittenIsAFailure) {
    const ProcessResult result = run_child("/bin/sh", "", {}, ChildOutput::keep, ChildInput::pipe,
                                           {"-c", bin_path("boxmove") + " --help >/dev/full"});
    EXPECT_EQ(result.status, 1) << result.err;
}

}  // namespace
}  // namespace wirebox::test
