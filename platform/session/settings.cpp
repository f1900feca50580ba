/*
 * Turns the WIREBOX_* variables into a Settings by walking one table, whose rows each carry the
 * function that parses their value. read_settings takes its lookup as a parameter and only reports
 * a refusal; settings() runs it on the environment, ends the program on a refusal and keeps the
 * result for later calls. The --help lines come from the same table, so a new setting needs a
 * field in Settings and a row here.
 */
#include "session/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "display/exit_status.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII only: the words are ASCII, and the C library's case would follow the locale.
bool same_in_any_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i])) {
            return false;
        }
    }
    return true;
}

// The field is a template argument so that each row can hold a plain function pointer of the type
// Setting::parse wants. The word's int is cast back to the field's own type, which lets the enums
// and the bool `hold` share this code: "Headless" matches the word "headless" and stores
// DisplayChoice::headless. A value that matches no word leaves the field at its default.
template <auto field>
bool choose(const Setting& self, std::string_view value, Settings& into) {
    using Value = std::remove_reference_t<decltype(into.*field)>;
    for (const SettingWord& word : self.words) {
        if (same_in_any_case(value, word.word)) {
            into.*field = static_cast<Value>(word.value);
            return true;
        }
    }
    return false;
}

// Copies the text, since the view points into storage that belongs to the lookup. It never
// refuses, so its rows leave `accepted` empty.
template <auto field>
bool take_text(const Setting&, std::string_view value, Settings& into) {
    into.*field = std::string(value);
    return true;
}

bool take_delay(const Setting&, std::string_view value, Settings& into) {
    uint32_t ms = 0;
    // from_chars skips no spaces and takes no sign for an unsigned number, so " 5", "+5" and "-5"
    // fail. The test on `end` refuses "400ms", where reading stops at the m. The length limit
    // refuses ten digits even when their value is small, as in "0000000400"; 60000 passes and
    // 60001 does not.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (error != std::errc{} || end != value.data() + value.size() || value.size() > 9 ||
        ms > longest_key_delay_ms) {
        return false;
    }
    into.key_delay_ms = ms;
    return true;
}

// SettingWord holds an int whatever the setting's type, so the enum values are cast here and cast
// back in choose.
constexpr SettingWord display_words[] = {
    {"window", static_cast<int>(DisplayChoice::window)},
    {"terminal", static_cast<int>(DisplayChoice::terminal)},
    {"headless", static_cast<int>(DisplayChoice::headless)},
};
constexpr SettingWord aspect_words[] = {{"square", static_cast<int>(PixelAspect::square)}};
constexpr SettingWord hold_words[] = {{"on", 1}, {"off", 0}};
constexpr SettingWord capture_words[] = {{"raw", static_cast<int>(CaptureShape::raw)}};

// The order matters twice: --help lists the rows this way, and the first bad value in this order
// is the one refused. The designated initializers must also follow the order of the members in
// Setting.
constexpr Setting rows[] = {
    {.name = "WIREBOX_DISPLAY",
     .form = "window|terminal|headless",
     .help = "where it runs; unset: a window if it can",
     .words = display_words,
     .accepted = "window, terminal, headless (in any case), or unset to choose by itself",
     .unset = "the window",
     .parse = choose<&Settings::display>},
    {.name = "WIREBOX_ASPECT",
     .form = "square",
     .help = "square pixels instead of the 4:3 shape",
     .words = aspect_words,
     .accepted = "square (in any case), or unset for the 4:3 shape",
     .unset = "the 4:3 shape",
     .parse = choose<&Settings::aspect>},
    {.name = "WIREBOX_HOLD",
     .form = "on",
     .help = "keep the last picture until a key or the window closes",
     .words = hold_words,
     .accepted = "on, to keep the final picture until a key, or off (in any case)",
     .unset = "the display closes at once",
     .parse = choose<&Settings::hold>},
    {.name = "WIREBOX_SAVE_DIR",
     .form = "DIR",
     .help = "where PrintScreen and Ctrl+PrintScreen save",
     .unset = "the desktop's pictures folder",
     .parse = take_text<&Settings::save_dir>},
    {.name = "WIREBOX_CAPTURE",
     .form = "raw",
     .help = "saved pictures at 640 x 350 instead of 1400 x 1050",
     .words = capture_words,
     .accepted = "raw (in any case) for 640 x 350, or unset for 1400 x 1050 at 4:3",
     .unset = "1400 × 1050",
     .parse = choose<&Settings::capture>},
    {.name = "WIREBOX_SNAPSHOTS",
     .form = "DIR",
     .help = "a PNG of the screen at every key wait and at the end",
     .unset = "no snapshots",
     .parse = take_text<&Settings::snapshots>},
    {.name = "WIREBOX_RECORD",
     .form = "FILE",
     .help = "an animated GIF of every picture shown",
     .unset = "no recording",
     .parse = take_text<&Settings::record>},
    {.name = "WIREBOX_KEYS",
     .form = "SCRIPT|@FILE",
     .help = "keys typed into the program, e.g. 'Right*10 space'",
     .unset = "the keyboard",
     .parse = take_text<&Settings::keys>},
    {.name = "WIREBOX_KEY_DELAY_MS",
     .form = "N",
     .help = "milliseconds between a script's keys (400)",
     .accepted = "a whole number of milliseconds from 0 to 60000, or unset for 400",
     .unset = "400",
     .parse = take_delay},
    {.name = "WIREBOX_KEYLOG",
     .form = "FILE",
     .help = "every key code read, written as a key script",
     .unset = "no log",
     .parse = take_text<&Settings::keylog>},
};

}  // namespace

std::span<const Setting> setting_rows() {
    return rows;
}

ReadSettings read_settings(const std::function<const char*(const char*)>& lookup) {
    ReadSettings read;
    for (const Setting& row : rows) {
        // The name is a string_view, which promises no closing zero, hence the temporary string.
        // It is gone after this line, so `lookup` must not return a pointer into its argument.
        const char* value = lookup(std::string(row.name).c_str());
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // The parse comes first in the condition, so later rows are still read after a refusal,
        // while only the first refusal is kept: with both WIREBOX_DISPLAY and WIREBOX_KEY_DELAY_MS
        // wrong, the line names WIREBOX_DISPLAY.
        if (!row.parse(row, value, read.settings) && read.refusal.empty()) {
            read.refusal = std::string(row.name) + " is " + quoted_name(value) +
                           "; accepted: " + std::string(row.accepted);
        }
    }
    return read;
}

const Settings& settings() {
    // The initializer runs once, at the first call, even if several threads arrive together; a
    // variable changed after that has no effect. refuse_setting does not return, so a refused set
    // of values is never handed out.
    static const Settings run = [] {
        ReadSettings read = read_settings([](const char* name) { return std::getenv(name); });
        if (!read.refusal.empty()) {
            refuse_setting(read.refusal);
        }
        return read.settings;
    }();
    return run;
}

void refuse_setting(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", program_name(), line.c_str());
    std::exit(exit_unknown_setting);
}

std::string settings_help() {
    // The descriptions start in one column, or two spaces after a longer name.
    constexpr size_t description_column = 31;
    std::string text;
    for (const Setting& row : rows) {
        std::string line = "  " + std::string(row.name) + "=" + std::string(row.form);
        // "  WIREBOX_HOLD=on" has 17 characters and gets 14 spaces to reach column 31; the
        // WIREBOX_DISPLAY line has 42 and gets two. The test also keeps the unsigned subtraction
        // from going below zero.
        line.append(line.size() + 2 > description_column ? 2 : description_column - line.size(),
                    ' ');
        text += line + std::string(row.help) + "\n";
    }
    return text;
}

}  // namespace wirebox
