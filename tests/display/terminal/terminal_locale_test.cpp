// A terminal whose locale is not UTF-8 cannot show the Braille picture or the Cyrillic message
// line: the program says so in one line, with what to set, and ends before it takes the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "pty_program.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;

struct LocaleCase {
    std::map<std::string, std::string> env;  // "" unsets
    std::string refusal;                     // empty: the program runs
};

TEST(TerminalLocale, ALocaleThatIsNotUtf8IsNamedWithWhatToSet) {
    const std::string cannot_show =
        ": the terminal could not show the picture's Braille dots or the Cyrillic message line; ";
    const LocaleCase cases[] = {
        {{{"LANG", "C"}},
         "the locale is \"C\" (from LANG), which is not UTF-8" + cannot_show +
             "set LANG=C.UTF-8 (or another UTF-8 locale) and start again"},
        {{{"LC_ALL", "POSIX"}},
         "the locale is \"POSIX\" (from LC_ALL), which is not UTF-8" + cannot_show +
             "set LC_ALL=C.UTF-8"},
        {{{"LANG", "de_DE.ISO-8859-1"}},
         "the locale is \"de_DE.ISO-8859-1\" (from LANG), which is not UTF-8"},
        {{{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}}, "(from LC_CTYPE)"},
        {{{"LANG", ""}},
         "no locale is set (LC_ALL, LC_CTYPE and LANG are unset), so the characters are ASCII" +
             cannot_show + "set LANG=C.UTF-8"},
        {{{"LANG", "C"}, {"LC_CTYPE", "C.utf8"}}, ""},
        {{{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}}, "(from LANG)"},
        // Not installed here, but UTF-8 by its name, as the terminal is.
        {{{"LANG", "ru_RU.UTF-8"}}, ""},
    };
    for (const LocaleCase& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.env) {
            shown += name + "=" + value + " ";
        }
        SCOPED_TRACE(shown);
        PtyOptions options;
        options.env = c.env;
        options.env["WIREBOX_DISPLAY"] = "terminal";
        PtyProgram program("boxmove", options);
        int status = -1;
        if (c.refusal.empty()) {
            ASSERT_TRUE(program.wait_for_output("\x1b[?1049h")) << program.errors();
            program.type(" ");
            ASSERT_TRUE(program.wait_exit(20s, status));
            EXPECT_EQ(status, 0) << program.errors();
            continue;
        }
        ASSERT_TRUE(program.wait_exit(20s, status));
        EXPECT_EQ(status, 2);
        // Standard error is read by a thread of its own: the line may come just after the end.
        EXPECT_TRUE(within(20s, [&] { return program.errors().ends_with('\n'); }));
        const std::string errors = program.errors();
        EXPECT_TRUE(errors.starts_with("boxmove: ")) << errors;
        EXPECT_NE(errors.find(c.refusal), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
        EXPECT_EQ(program.output(), "") << "the terminal is left as it was";
        EXPECT_TRUE(cooked(program.settings()));
    }
}

}  // namespace
}  // namespace wirebox::test
