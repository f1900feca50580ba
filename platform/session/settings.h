// Every WIREBOX_* setting the programs read, one row each: its name, what it accepts, what unset
// means and how its value is read. The checks, the refusals' "accepted: ..." lines and the
// settings of --help come from these rows; a test holds the README and the manual pages to them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "captures/capture_shape.h"
#include "display/display.h"

namespace wirebox {

inline constexpr uint32_t default_key_delay_ms = 400;
inline constexpr uint32_t longest_key_delay_ms = 60000;

// The settings of a run. An empty value is the same as an unset one: the default.
struct Settings {
    DisplayChoice display = DisplayChoice::automatic;
    PixelAspect aspect = PixelAspect::four_by_three;
    bool hold = false;
    std::string save_dir;
    CaptureShape capture = CaptureShape::enlarged;
    std::string snapshots;
    std::string record;
    std::string keys;
    uint32_t key_delay_ms = default_key_delay_ms;
    std::string keylog;
    bool operator==(const Settings&) const = default;
};

// A word a setting understands, in any case, and the value it stands for.
struct SettingWord {
    std::string_view word;
    int value;
};

struct Setting {
    std::string_view name;
    std::string_view form;  // what follows "=" in --help: the words, or what the value is
    std::string_view help;  // the rest of its line in --help
    std::span<const SettingWord> words{};  // empty for a setting that takes a text or a number
    std::string_view accepted{};           // what its refusal lists; empty when no value is refused
    std::string_view unset;                // what an unset value means, as the README says it
    // Stores `value`, never empty, in `into`; false when it is not understood.
    bool (*parse)(const Setting& self, std::string_view value, Settings& into);
};

// In the order --help lists them, which is also the order they are checked in.
std::span<const Setting> setting_rows();

// The settings as `lookup` (a run's is getenv) has them. `refusal` is the line that refuses the
// first value not understood, naming the setting and what it accepts; empty when every value is
// understood.
struct ReadSettings {
    Settings settings;
    std::string refusal;
};
ReadSettings read_settings(const std::function<const char*(const char*)>& lookup);

// The run's settings, read from the environment the first time. A value that is not understood
// ends the program then with exit_unknown_setting, after its line on standard error.
const Settings& settings();

// Ends the program as a setting that is not understood does: `line` on standard error after the
// program's name, and exit_unknown_setting.
[[noreturn]] void refuse_setting(const std::string& line);

// The settings' lines of --help.
std::string settings_help();

}  // namespace wirebox
