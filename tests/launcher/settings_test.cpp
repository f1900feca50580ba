// Settings and arguments the programs do not understand are refused before anything opens; the
// ones they do are understood in any case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;

struct Refused {
    const char* what;
    // Laid over the defaults the test sets up, so a row names only the variables it is about.
    std::map<std::string, std::string> env;
    std::vector<std::string> arguments;
    const char* told;     // the line starts with "boxmove: " and this
    // Searched for anywhere in the line, so "accepted: on" also matches a message that goes on to
    // list more values.
    const char* accepts;  // and says what is accepted
};

TEST(Settings, WhatIsNotUnderstoodEndsWithStatusTwoAndOneLineBeforeAnythingOpens) {
    const char* const displays = "accepted: window, terminal, headless";
    // The quoted value must be shown escaped. Printed raw, "\x1b[2J" would clear the user's
    // screen, and the newline in "head\nless" would break the message in two. Several arguments
    // are reported together, joined by a space: {"-d", "window"} becomes "-d window".
    const Refused cases[] = {
        {"an unknown aspect",
         {{"WIREBOX_ASPECT", "bogus"}},
         {},
         "WIREBOX_ASPECT is \"bogus\"",
         "accepted: square"},
        {"an aspect as a ratio",
         {{"WIREBOX_ASPECT", "4:3"}},
         {},
         "WIREBOX_ASPECT is \"4:3\"",
         "accepted: square"},
        {"an unknown display", {{"WIREBOX_DISPLAY", "screen"}}, {}, "WIREBOX_DISPLAY is", displays},
        {"a display with an escape",
         {{"WIREBOX_DISPLAY", "\x1b[2J"}},
         {},
         "WIREBOX_DISPLAY is \"\\x1B[2J\"",
         displays},
        {"a display with a newline",
         {{"WIREBOX_DISPLAY", "head\nless"}},
         {},
         "WIREBOX_DISPLAY is \"head\\nless\"",
         displays},
        {"an unknown hold",
         {{"WIREBOX_HOLD", "yes"}},
         {},
         "WIREBOX_HOLD is \"yes\"",
         "accepted: on"},
        {"an argument",
         {},
         {"extra"},
         "unknown argument \"extra\"",
         "the only ones are --help and --version"},
        {"two arguments",
         {},
         {"-d", "window"},
         "unknown argument \"-d window\"",
         "settings are variables"},
        {"help with more after it",
         {},
         {"--help", "me"},
         "unknown argument \"--help me\"",
         "--help"},
        {"a short option", {}, {"-h"}, "unknown argument \"-h\"", "--help"},
    };
    for (const Refused& c : cases) {
        // A new directory for each row, so a snapshot directory made by an earlier row cannot be
        // mistaken for this one's.
        Scratch scratch;
        std::map<std::string, std::string> env = {{"WIREBOX_DISPLAY", "headless"},
                                                  {"WIREBOX_SNAPSHOTS", scratch / "shots"}};
        // Assignment replaces a default of the same name: a row that sets WIREBOX_DISPLAY is run
        // with its own value, not with headless.
        for (const auto& [name, value] : c.env) {
            env[name] = value;
        }
        const ProcessResult result = run_program("boxmove", " ", env, c.arguments);
        EXPECT_EQ(result.status, 2) << c.what;
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(result.err.rfind(std::string("boxmove: ") + c.told, 0), 0u)
            << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.accepts), std::string::npos) << c.what << ": " << result.err;
        // One newline in all means one line, and also that a newline inside a value was not passed
        // through.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << c.what << ": " << result.err;
        // Nothing opened: no "Graphics error" from the program, no snapshot directory.
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_FALSE(fs::exists(scratch / "shots")) << c.what;
    }
}

TEST(Arguments, HelpAndVersionAnswerOnStandardOutputWithoutOpeningAnything) {
    for (const std::string program : {"cuberot", "boxgrow", "boxscale", "boxfaces", "boxmove"}) {
        Scratch scratch;
        // WIREBOX_DISPLAY is not set here: help and version must answer without one.
        const std::map<std::string, std::string> env = {{"WIREBOX_SNAPSHOTS", scratch / "shots"}};
        const ProcessResult help = run_program(program, "", env, {"--help"});
        EXPECT_EQ(help.status, 0) << program << ": " << help.err;
        EXPECT_EQ(help.err, "") << program;
        EXPECT_EQ(help.out.rfind("Usage: " + program + " [--help | --version]\n", 0), 0u)
            << help.out;
        for (const char* told : {"Keys:\n", "F11", "WIREBOX_DISPLAY=", "WIREBOX_HOLD=on"}) {
            EXPECT_NE(help.out.find(told), std::string::npos) << program << ": " << told;
        }
        EXPECT_TRUE(help.out.ends_with("man " + program + "\n")) << help.out;

        const ProcessResult version = run_program(program, "", env, {"--version"});
        EXPECT_EQ(version.status, 0) << program;
        // The version is joined by the compiler as adjacent string literals, so WIREBOX_VERSION
        // has to be defined as a quoted string.
        EXPECT_EQ(version.out, program + " (wirebox) " WIREBOX_VERSION "\n");
        EXPECT_FALSE(fs::exists(scratch / "shots")) << program;
    }
}

// Every write to /dev/full fails for lack of space. Buffered output may meet that error only when
// flushed, so the program has to check the flush too before it reports success. The status is 1,
// apart from the 2 for arguments not understood.
TEST(Arguments, HelpThatCannotBeWrittenIsAFailure) {
    // A shell is needed for the redirection, and its exit status is that of the command it ran.
    const ProcessResult result = run_child("/bin/sh", "", {}, ChildOutput::keep, ChildInput::pipe,
                                           {"-c", bin_path("boxmove") + " --help >/dev/full"});
    EXPECT_EQ(result.status, 1) << result.err;
}

TEST(Settings, AreUnderstoodInAnyCase) {
    // An empty WIREBOX_ASPECT is accepted, unlike an unknown word, and "Off" is accepted as well
    // as "ON".
    const std::map<std::string, std::string> understood[] = {
        {{"WIREBOX_DISPLAY", "Headless"}},
        {{"WIREBOX_DISPLAY", "HEADLESS"}, {"WIREBOX_ASPECT", "Square"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_ASPECT", ""}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_HOLD", "ON"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_HOLD", "Off"}},
    };
    for (const auto& env : understood) {
        const ProcessResult result = run_program("boxmove", "M ", env);
        EXPECT_EQ(result.status, 0) << env.begin()->second << ": " << result.err;
        // A clean exit is not enough: a setting that is understood must not cause a message
        // either.
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace wirebox::test
