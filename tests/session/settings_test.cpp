// The settings' table: how it reads values, and the README's and the manual pages' settings held
// to it, so that a setting added, renamed or given a new word is told everywhere.
#include "session/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace wirebox {
namespace {

using Env = std::map<std::string, std::string>;

// Stands in for the process environment, so these tests do not depend on the caller's. A name not
// in the map gives a null pointer, as getenv would, while a name set to "" gives an empty text;
// the first two cases below expect the defaults from both.
ReadSettings read_from(const Env& env) {
    return read_settings([&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found != env.end() ? found->second.c_str() : nullptr;
    });
}

// Builds an expected result from the defaults plus a change, so a case states only what its
// variables alter. The parameter is a plain function pointer; a lambda that captures something
// would not convert to it.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

TEST(SettingsTable, ReadsWordsInAnyCaseTextsAsTheyAreAndEmptyAsUnset) {
    // OFF and the empty values are expected to equal Settings{}, so off is the default for hold.
    // 007 is read as 7: leading zeros are accepted.
    const struct {
        Env env;
        Settings expected;
    } cases[] = {
        {{}, Settings{}},
        {{{"WIREBOX_DISPLAY", ""},
          {"WIREBOX_ASPECT", ""},
          {"WIREBOX_HOLD", ""},
          {"WIREBOX_CAPTURE", ""},
          {"WIREBOX_KEY_DELAY_MS", ""},
          {"WIREBOX_KEYS", ""}},
         Settings{}},
        {{{"WIREBOX_DISPLAY", "Terminal"}},
         with([](Settings& s) { s.display = DisplayChoice::terminal; })},
        {{{"WIREBOX_DISPLAY", "WINDOW"}},
         with([](Settings& s) { s.display = DisplayChoice::window; })},
        {{{"WIREBOX_ASPECT", "sQuArE"}}, with([](Settings& s) { s.aspect = PixelAspect::square; })},
        {{{"WIREBOX_HOLD", "On"}}, with([](Settings& s) { s.hold = true; })},
        {{{"WIREBOX_HOLD", "OFF"}}, Settings{}},
        {{{"WIREBOX_CAPTURE", "RAW"}}, with([](Settings& s) { s.capture = CaptureShape::raw; })},
        {{{"WIREBOX_KEY_DELAY_MS", "0"}}, with([](Settings& s) { s.key_delay_ms = 0; })},
        {{{"WIREBOX_KEY_DELAY_MS", "60000"}}, with([](Settings& s) { s.key_delay_ms = 60000; })},
        {{{"WIREBOX_KEY_DELAY_MS", "007"}}, with([](Settings& s) { s.key_delay_ms = 7; })},
        {{{"WIREBOX_KEYS", "@ Right*10"},
          {"WIREBOX_SNAPSHOTS", "Shots"},
          {"WIREBOX_SAVE_DIR", "class/week 1/"},
          {"WIREBOX_RECORD", " a.gif"},
          {"WIREBOX_KEYLOG", "-"}},
         with([](Settings& s) {
             // These texts are not looked into at this stage: the "@ " at the front, the space
             // before a.gif and the final slash must come through unchanged.
             s.keys = "@ Right*10";
             s.snapshots = "Shots";
             s.save_dir = "class/week 1/";
             s.record = " a.gif";
             s.keylog = "-";
         })},
    };
    for (const auto& c : cases) {
        const ReadSettings read = read_from(c.env);
        EXPECT_EQ(read.refusal, "") << testing::PrintToString(c.env);
        EXPECT_TRUE(read.settings == c.expected) << testing::PrintToString(c.env);
    }
}

// Three of the four values are wrong: soon, wide and big. WIREBOX_ASPECT stands before
// WIREBOX_CAPTURE and WIREBOX_KEY_DELAY_MS in the table, so it alone is reported, whatever order
// the variables are given in.
TEST(SettingsTable, TheFirstValueNotUnderstoodInTheTablesOrderIsRefused) {
    const ReadSettings read = read_from({{"WIREBOX_KEY_DELAY_MS", "soon"},
                                         {"WIREBOX_DISPLAY", "Window"},
                                         {"WIREBOX_ASPECT", "wide"},
                                         {"WIREBOX_CAPTURE", "big"}});
    EXPECT_EQ(read.refusal,
              "WIREBOX_ASPECT is \"wide\"; accepted: square (in any case), or unset for the 4:3 "
              "shape");
    // WIREBOX_DISPLAY is the row before the refused one, so its value is already stored when the
    // refusal is made; the settings that come with a refusal can be partly filled.
    EXPECT_EQ(read.settings.display, DisplayChoice::window);
}

TEST(SettingsTable, HelpListsEveryRowInOneColumn) {
    // Meanings start after 31 characters. WIREBOX_DISPLAY's form already takes 42 with its indent,
    // so two spaces follow it and its meaning stands outside the column. A change to a row's form
    // or help has to be repeated here.
    EXPECT_EQ(
        settings_help(),
        "  WIREBOX_DISPLAY=window|terminal|headless  where it runs; unset: a window if it "
        "can\n"
        "  WIREBOX_ASPECT=square        square pixels instead of the 4:3 shape\n"
        "  WIREBOX_HOLD=on              keep the last picture until a key or the window "
        "closes\n"
        "  WIREBOX_SAVE_DIR=DIR         where PrintScreen and Ctrl+PrintScreen save\n"
        "  WIREBOX_CAPTURE=raw          saved pictures at 640 x 350 instead of 1400 x 1050\n"
        "  WIREBOX_SNAPSHOTS=DIR        a PNG of the screen at every key wait and at the end\n"
        "  WIREBOX_RECORD=FILE          an animated GIF of every picture shown\n"
        "  WIREBOX_KEYS=SCRIPT|@FILE    keys typed into the program, e.g. 'Right*10 space'\n"
        "  WIREBOX_KEY_DELAY_MS=N       milliseconds between a script's keys (400)\n"
        "  WIREBOX_KEYLOG=FILE          every key code read, written as a key script\n");
}

TEST(SettingsTable, EveryWordIsInItsRefusalAndItsHelp) {
    for (const Setting& row : setting_rows()) {
        SCOPED_TRACE(std::string(row.name));
        for (const SettingWord& word : row.words) {
            EXPECT_NE(row.accepted.find(word.word), std::string_view::npos) << word.word;
        }
        if (!row.words.empty()) {
            EXPECT_NE(row.form.find(row.words.front().word), std::string_view::npos);
        }
    }
}

// read_file gives an empty text for a file it cannot read. Checking for that here puts the file's
// name in the failure; the test still goes on, with nothing to search.
std::string source_file(const std::string& name) {
    const std::string text = test::read_file(std::string(WIREBOX_SOURCE_DIR) + "/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

// The text of `file` from the line that starts with `from` to the next that starts with `to`.
std::vector<std::string> section(const std::string& file, const std::string& from,
                                 const std::string& to) {
    // The opening line has to equal `from` in full, while the closing one need only begin with
    // `to`. The result includes the opening line but not the closing one, is empty when `from` is
    // not found, and runs to the end of the text when no closing line follows.
    std::istringstream in(file);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Asked before inside is updated: "## Settings" itself begins with "## ", and in the other
        // order the section would end on its own heading.
        if (inside && line.starts_with(to)) {
            break;
        }
        inside = inside || line == from;
        if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(SettingsTable, TheReadmesTableHasEveryRowWithItsWordsAndWhatUnsetMeans) {
    std::map<std::string, std::string> readme_rows;
    for (const std::string& line : section(source_file("README.md"), "## Settings", "## ")) {
        if (line.starts_with("| `WIREBOX_")) {
            // The name starts at index 3, after the bar, the space and the backtick. For
            // WIREBOX_HOLD the closing backtick is at 15, and 15 - 3 gives its 12 characters.
            const size_t end = line.find('`', 3);
            readme_rows[line.substr(3, end - 3)] = line;
        }
    }
    readme_rows.erase("WIREBOX_PORT");  // the launcher's, not a program's
    std::set<std::string> names;
    for (const Setting& row : setting_rows()) {
        const std::string name(row.name);
        names.insert(name);
        SCOPED_TRACE(name);
        // Has to stop the test, since the [] below would quietly add an empty line under a missing
        // name.
        ASSERT_TRUE(readme_rows.contains(name));
        const std::string& line = readme_rows[name];
        for (const SettingWord& word : row.words) {
            std::string code(1, '`');
            code.append(word.word).push_back('`');
            EXPECT_NE(line.find(code), std::string::npos) << word.word;
        }
        // The last separator opens the final cell, so the meaning of unset counts only when found
        // there, not in an earlier column.
        const size_t default_cell = line.rfind(" | ");
        EXPECT_NE(line.find(row.unset, default_cell), std::string::npos) << line;
    }
    for (const auto& [name, line] : readme_rows) {
        EXPECT_TRUE(names.contains(name)) << "the README lists " << name << ", the table does not";
    }
    EXPECT_NE(readme_rows["WIREBOX_KEY_DELAY_MS"].find("from 0 to " +
                                                       std::to_string(longest_key_delay_ms)),
              std::string::npos);
}

// A manual page's ENVIRONMENT entries: the setting each names after .TP, and its lines.
std::map<std::string, std::vector<std::string>> man_entries(const std::string& page) {
    std::map<std::string, std::vector<std::string>> entries;
    // Points into the map; a std::map does not move its elements, so later insertions leave it
    // valid. It is null outside a setting's entry, and lines met then are dropped.
    std::vector<std::string>* entry = nullptr;
    const std::vector<std::string> lines = section(page, ".SH ENVIRONMENT", ".SH ");
    for (size_t i = 0; i < lines.size(); ++i) {
        // A .TP opens an entry only when a .B line with a setting's name comes next. substr(3)
        // cuts off ".B ", and the extra ++i steps over the name line so that it is not stored as
        // text.
        if (lines[i] == ".TP" && i + 1 < lines.size() && lines[i + 1].starts_with(".B WIREBOX_")) {
            entry = &entries[lines[i + 1].substr(3)];
            ++i;
        } else if (lines[i] == ".TP") {
            entry = nullptr;
        } else if (entry != nullptr) {
            entry->push_back(lines[i]);
        }
    }
    return entries;
}

// A word the page sets in bold: `.B word` or `.BR word ,`.
bool bold(const std::vector<std::string>& lines, std::string_view word) {
    // The word must end the line or be followed by a space: on is found in ".BR on ," but not in
    // ".B once".
    return std::ranges::any_of(lines, [&](const std::string& line) {
        for (const std::string macro : {".B ", ".BR "}) {
            const std::string start = macro + std::string(word);
            if (line == start || line.starts_with(start + " ")) {
                return true;
            }
        }
        return false;
    });
}

// The entry as running text; a multiplication sign spaced as the README spaces it.
std::string plain(const std::vector<std::string>& lines) {
    std::string text;
    for (std::string line : lines) {
        // No replacement contains the escape it replaces, so the inner loop comes to an end.
        // 640\(mu350 becomes "640 × 350".
        for (const auto& [escape, character] :
             {std::pair{"\\(mu", " \u00d7 "}, {"\\-", "-"}, {"\\(aq", "'"}}) {
            for (size_t at; (at = line.find(escape)) != std::string::npos;) {
                line.replace(at, std::string_view(escape).size(), character);
            }
        }
        text += line + " ";
    }
    return text;
}

// The settings a manual page names in bold in its section from `from` to `to`.
std::set<std::string> named_between(const std::string& page, const std::string& from,
                                    const std::string& to) {
    std::set<std::string> names;
    for (const std::string& line : section(page, from, to)) {
        for (const std::string macro : {".B WIREBOX_", ".BR WIREBOX_"}) {
            if (line.starts_with(macro)) {
                // The W is at 3 after ".B " and at 4 after ".BR ". In ".BR WIREBOX_HOLD ," the
                // next space is at 16, so 12 characters are taken; with no space after the name,
                // npos makes substr take the rest of the line.
                const size_t start = macro.find('W');
                names.insert(line.substr(start, line.find(' ', start) - start));
            }
        }
    }
    return names;
}

TEST(SettingsTable, TheManualPagesDescribeEveryRow) {
    const std::string page = source_file("packaging/man/wirebox.7");
    std::set<std::string> with_words;
    for (const Setting& row : setting_rows()) {
        if (!row.words.empty()) {
            with_words.insert(std::string(row.name));
        }
    }
    // The sets are compared whole, so the page's sentence on case must name exactly the settings
    // that have words, no more and no fewer.
    EXPECT_EQ(named_between(page, "The values of", "are understood in any case."), with_words);

    const auto reference = man_entries(page);
    std::set<std::string> names;
    for (const Setting& row : setting_rows()) {
        const std::string name(row.name);
        names.insert(name);
        SCOPED_TRACE(name);
        ASSERT_TRUE(reference.contains(name));
        const std::vector<std::string>& entry = reference.at(name);
        for (const SettingWord& word : row.words) {
            EXPECT_TRUE(bold(entry, word.word)) << word.word;
        }
        if (!row.accepted.empty()) {
            EXPECT_NE(plain(entry).find(row.unset), std::string::npos) << plain(entry);
        }
    }
    for (const auto& [name, entry] : reference) {
        EXPECT_TRUE(names.contains(name)) << "wirebox(7) describes " << name;
    }
    // Each program's page has the short form of every one, the same in all five.
    const std::string programs[] = {"cuberot", "boxgrow", "boxscale", "boxfaces", "boxmove"};
    const auto first = man_entries(source_file("packaging/man/cuberot.1"));
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const auto entries = man_entries(source_file("packaging/man/" + program + ".1"));
        EXPECT_EQ(entries, first);
        std::set<std::string> described;
        for (const auto& [name, entry] : entries) {
            described.insert(name);
        }
        // Without this the five pages could agree with each other and all miss the same setting.
        EXPECT_EQ(described, names);
    }
}

}  // namespace
}  // namespace wirebox
