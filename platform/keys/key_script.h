// Key scripts: a short text of named keys ("Right*10 Up*4 wait:500ms space") that types key codes
// into a program. A name gives the codes the key gives on a PC keyboard (keys.h), so a script
// types what a user at the window would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wirebox {

// So that no script makes a program spin or allocate without bound.
namespace script_limits {
inline constexpr uint32_t most_repeats = 10000;      // Right*10000
inline constexpr uint32_t longest_wait_ms = 60000;   // between two keys, all pauses: wait:60s
inline constexpr uint32_t most_presses = 1000000;    // key presses in one script, repeats counted
inline constexpr size_t longest_text = 1024 * 1024;  // bytes of one script
inline constexpr size_t longest_shown_token = 40;    // characters of a bad token in a message
}  // namespace script_limits

// One step of a script, done `repeats` times: a key press (one code, or 0 and a scan code) or,
// with no codes, a pause.
struct ScriptStep {
    std::array<uint8_t, 2> codes{};
    uint8_t code_count = 0;
    uint32_t pause_ms = 0;
    uint32_t repeats = 1;

    bool is_pause() const { return code_count == 0; }
    std::span<const uint8_t> press() const { return {codes.data(), code_count}; }
    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

struct KeyScript {
    std::vector<ScriptStep> steps;
};

// Where a script went wrong: the token as written, its place (counted from 1; columns in
// characters) and what is wrong with it.
struct ScriptError {
    std::string token;
    size_t token_number = 0;
    size_t line = 0;
    size_t column = 0;
    std::string what;
};

struct ParsedScript {
    KeyScript script;
    std::optional<ScriptError> error;  // set: `script` is empty
};

// Tokens are separated by white space. Each is a key (a name such as Left, Enter, F5, space; one
// character, in code page 866 when it is not ASCII; either with Alt+, Ctrl+ or Shift+ in front),
// a raw code (#77, #0x4D), or a pause (wait:500ms, wait:2s); any of them may end in *N to repeat.
ParsedScript parse_key_script(std::string_view text);

// `"Rigth" at line 1, column 7 (token 3) is not a key: ...`, for one line on standard error.
std::string describe(const ScriptError& error);

// Every code the script types, in order; pauses give none.
std::vector<uint8_t> script_codes(const KeyScript& script);

// Hands out a script one key press at a time.
class ScriptPlayer {
  public:
    ScriptPlayer() = default;
    explicit ScriptPlayer(KeyScript script) : script_(std::move(script)) {}

    // No key press is left.
    bool done();
    // The sum of the pauses before the next key press, stepping past them.
    uint64_t take_pauses();
    // The next key press; empty once done.
    std::span<const uint8_t> take_press();
    void stop() { script_.steps.clear(); }

  private:
    KeyScript script_;
    size_t step_ = 0;
    uint32_t done_repeats_ = 0;
};

}  // namespace wirebox
