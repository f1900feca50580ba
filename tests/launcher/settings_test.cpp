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
    std::map<std::string, std::string> env;
    std::vector<std::string> arguments;
    const char* told;     // the line starts with "wirebox: " and this
    const char* accepts;  // and says what is accepted
};

TEST(Settings, WhatIsNotUnderstoodEndsWithStatusTwoAndOneLineBeforeAnythingOpens) {
    const char* const displays = "accepted: window, terminal, headless";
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
        {"an argument",
         {},
         {"extra"},
         "boxmove takes no arguments, not \"extra\"",
         "settings are variables"},
        {"two arguments",
         {},
         {"-d", "window"},
         "boxmove takes no arguments, not \"-d window\"",
         "settings are variables"},
    };
    for (const Refused& c : cases) {
        Scratch scratch;
        std::map<std::string, std::string> env = {{"WIREBOX_DISPLAY", "headless"},
                                                  {"WIREBOX_SNAPSHOTS", scratch / "shots"}};
        for (const auto& [name, value] : c.env) {
            env[name] = value;
        }
        const ProcessResult result = run_program("boxmove", " ", env, c.arguments);
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_EQ(result.err.rfind(std::string("wirebox: ") + c.told, 0), 0u)
            << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.accepts), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << c.what << ": " << result.err;
        // Nothing opened: no "Graphics error" from the program, no snapshot directory.
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_FALSE(fs::exists(scratch / "shots")) << c.what;
    }
}

TEST(Settings, AreUnderstoodInAnyCase) {
    const std::map<std::string, std::string> understood[] = {
        {{"WIREBOX_DISPLAY", "Headless"}},
        {{"WIREBOX_DISPLAY", "HEADLESS"}, {"WIREBOX_ASPECT", "Square"}},
        {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_ASPECT", ""}},
    };
    for (const auto& env : understood) {
        const ProcessResult result = run_program("boxmove", "M ", env);
        EXPECT_EQ(result.status, 0) << env.begin()->second << ": " << result.err;
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace wirebox::test
