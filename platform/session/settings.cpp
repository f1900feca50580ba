#include "session/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "display/exit_status.h"
#include "files/quoted_name.h"
#include "session/program_name.h"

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

template <auto field>
bool take_text(const Setting&, std::string_view value, Settings& into) {
    into.*field = std::string(value);
    return true;
}

bool take_delay(const Setting&, std::string_view value, Settings& into) {
    uint32_t ms = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (error != std::errc{} || end != value.data() + value.size() || value.size() > 9 ||
        ms > longest_key_delay_ms) {
        return false;
    }
    into.key_delay_ms = ms;
    return true;
}

constexpr SettingWord display_words[] = {
    {"window", static_cast<int>(DisplayChoice::window)},
    {"terminal", static_cast<int>(DisplayChoice::terminal)},
    {"headless", static_cast<int>(DisplayChoice::headless)},
};
constexpr SettingWord aspect_words[] = {{"square", static_cast<int>(PixelAspect::square)}};
constexpr SettingWord hold_words[] = {{"on", 1}, {"off", 0}};
constexpr SettingWord capture_words[] = {{"raw", static_cast<int>(CaptureShape::raw)}};

constexpr Setting rows[] = {
    {"WIREBOX_DISPLAY", "window|terminal|headless", "where it runs; unset: a window if it can",
     display_words, "window, terminal, headless (in any case), or unset to choose by itself",
     "the window", choose<&Settings::display>},
    {"WIREBOX_ASPECT", "square", "square pixels instead of the 4:3 shape", aspect_words,
     "square (in any case), or unset for the 4:3 shape", "the 4:3 shape",
     choose<&Settings::aspect>},
    {"WIREBOX_HOLD", "on", "keep the last picture until a key or the window closes", hold_words,
     "on, to keep the final picture until a key, or off (in any case)",
     "the display closes at once", choose<&Settings::hold>},
    {"WIREBOX_SAVE_DIR",
     "DIR",
     "where PrintScreen and Ctrl+PrintScreen save",
     {},
     {},
     "the desktop's pictures folder",
     take_text<&Settings::save_dir>},
    {"WIREBOX_CAPTURE", "raw", "saved pictures at 640 x 350 instead of 1400 x 1050", capture_words,
     "raw (in any case) for 640 x 350, or unset for 1400 x 1050 at 4:3", "1400 × 1050",
     choose<&Settings::capture>},
    {"WIREBOX_SNAPSHOTS",
     "DIR",
     "a PNG of the screen at every key wait and at the end",
     {},
     {},
     "no snapshots",
     take_text<&Settings::snapshots>},
    {"WIREBOX_RECORD",
     "FILE",
     "an animated GIF of every picture shown",
     {},
     {},
     "no recording",
     take_text<&Settings::record>},
    {"WIREBOX_KEYS",
     "SCRIPT|@FILE",
     "keys typed into the program, e.g. 'Right*10 space'",
     {},
     {},
     "the keyboard",
     take_text<&Settings::keys>},
    {"WIREBOX_KEY_DELAY_MS",
     "N",
     "milliseconds between a script's keys (400)",
     {},
     "a whole number of milliseconds from 0 to 60000, or unset for 400",
     "400",
     take_delay},
    {"WIREBOX_KEYLOG",
     "FILE",
     "every key code read, written as a key script",
     {},
     {},
     "no log",
     take_text<&Settings::keylog>},
};

}  // namespace

std::span<const Setting> setting_rows() {
    return rows;
}

ReadSettings read_settings(const std::function<const char*(const char*)>& lookup) {
    ReadSettings read;
    for (const Setting& row : rows) {
        const char* value = lookup(std::string(row.name).c_str());
        if (value == nullptr || *value == '\0') {
            continue;
        }
        if (!row.parse(row, value, read.settings) && read.refusal.empty()) {
            read.refusal = std::string(row.name) + " is " + quoted_name(value) +
                           "; accepted: " + std::string(row.accepted);
        }
    }
    return read;
}

const Settings& settings() {
    static const Settings run = [] {
        ReadSettings read = read_settings([](const char* name) { return std::getenv(name); });
        if (!read.refusal.empty()) {
            std::fprintf(stderr, "%s: %s\n", program_name(), read.refusal.c_str());
            std::exit(exit_unknown_setting);
        }
        return read.settings;
    }();
    return run;
}

std::string settings_help() {
    // The descriptions start in one column, or two spaces after a longer name.
    constexpr size_t description_column = 31;
    std::string text;
    for (const Setting& row : rows) {
        std::string line = "  " + std::string(row.name) + "=" + std::string(row.form);
        line.append(line.size() + 2 > description_column ? 2 : description_column - line.size(),
                    ' ');
        text += line + std::string(row.help) + "\n";
    }
    return text;
}

}  // namespace wirebox
