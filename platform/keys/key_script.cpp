/*
 * Parses key scripts into steps and plays them back. Parser::run cuts the text at white space and
 * tracks each token's place; parse_token takes off the repeat count, and parse_item or parse_wait
 * turns the rest into one ScriptStep. A failing helper returns nullopt with the reason in `what`,
 * and run stops at that first error with no steps kept. ScriptPlayer then walks the steps with two
 * counters, the current step and the repeats of it already handed out; a caller that wants the
 * waits honoured calls take_pauses before each take_press.
 */
#include "keys/key_script.h"

#include <strings.h>

#include <charconv>

#include "keys/keys.h"
#include "text/cp866.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

// All six are ASCII, so no byte inside a multi-byte UTF-8 character can match and split it.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool all_digits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A number of at most `most`, decimal or with 0x hexadecimal; nullopt for anything else.
std::optional<uint32_t> number(std::string_view text, uint32_t most, bool hex_allowed) {
    int base = 10;
    if (hex_allowed && (starts_with_any_case(text, "0x"))) {
        text.remove_prefix(2);
        base = 16;
    }
    // Nine decimal digits always fit in 32 bits; nine hexadecimal digits may not, and from_chars
    // then reports an error. The length includes leading zeros, so a ten-digit 0000000001 is
    // refused.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check refuses trailing characters: from_chars alone would read "12a" as 12.
    if (error != std::errc{} || end != text.data() + text.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

// The key names for the error message, with F2 to F11 left out and F12 joined to the name before
// it, giving "F1…F12". This relies on the function keys standing together in the name table.
std::string key_list() {
    std::string names;
    for (const NamedKey& named : script_key_names()) {
        if (named.key > Key::f1 && named.key < Key::f12) {
            continue;
        }
        names += names.empty() ? "" : named.key == Key::f12 ? "\u2026" : " ";
        names += named.name;
    }
    return names;
}

// The ASCII character `key` types with Shift, or 0.
char shifted_character(Key key) {
    // Searches us_key_typing backwards: for the key 1 it stops at '!', whose typing is that key
    // with Shift. Space has no shifted character and ends in 0.
    for (char c = '!'; c <= '~'; ++c) {
        const std::optional<KeyPress> typing = us_key_typing(c);
        if (typing && typing->key == key && typing->held.shift) {
            return c;
        }
    }
    return 0;
}

// A piece of the script between white space; `text` points into the script, and the three numbers
// count from 1.
struct Token {
    std::string_view text;
    size_t number;
    size_t line;
    size_t column;
};

class Parser {
  public:
    // Keeps only a view, so the script text must stay alive until run returns; the error it
    // returns holds its own copy of the token.
    explicit Parser(std::string_view text) : text_(text) {}

    ParsedScript run() {
        ParsedScript parsed;
        if (text_.size() > script_limits::longest_text) {
            // Token number 0 marks an error of the whole script, which describe prints without a
            // place.
            parsed.error = ScriptError{{},
                                       0,
                                       1,
                                       1,
                                       "the script is longer than " +
                                           std::to_string(script_limits::longest_text) + " bytes"};
            return parsed;
        }
        size_t line = 1;
        size_t column = 1;
        size_t number = 0;
        size_t at = 0;
        uint64_t presses = 0;
        uint64_t paused_ms = 0;  // since the last key press
        while (at < text_.size()) {
            const char c = text_[at];
            if (is_space(c)) {
                ++at;
                if (c == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
                continue;
            }
            size_t end = at;
            size_t characters = 0;
            while (end < text_.size() && !is_space(text_[end])) {
                // A malformed sequence counts as one character too; none runs into white space.
                next_utf8(text_, end);
                ++characters;
            }
            const Token token{text_.substr(at, end - at), ++number, line, column};
            column += characters;
            at = end;
            std::string what;
            const std::optional<ScriptStep> step = parse_token(token.text, what);
            if (step && !step->is_pause()) {
                paused_ms = 0;
                presses += step->repeats;
                // One token adds at most 10000 presses, so it takes several to get here: 100
                // tokens of Right*10000 reach the limit exactly, and one more press fails.
                if (presses > script_limits::most_presses) {
                    what = "makes the script type more than " +
                           std::to_string(script_limits::most_presses) + " keys";
                }
            } else if (step) {
                // The limit is on the time between two keys, however the pause is written.
                paused_ms += uint64_t{step->pause_ms} * step->repeats;
                // Catches pauses that are fine one by one: "wait:40s wait:30s" adds up to 70000 ms
                // and fails at the second token, while "wait:40s a wait:30s" passes because the
                // key resets the sum.
                if (paused_ms > script_limits::longest_wait_ms) {
                    what = "makes the pauses between two keys longer than " +
                           std::to_string(script_limits::longest_wait_ms / 1000) + " s";
                }
            }
            // `what` can be set although a step was parsed, when the step breaks one of the
            // running limits above. Clearing the steps keeps the promise that a failed parse
            // leaves an empty script.
            if (!what.empty() || !step) {
                parsed.error = ScriptError{std::string(token.text), token.number, token.line,
                                           token.column, what};
                parsed.script.steps.clear();
                return parsed;
            }
            parsed.script.steps.push_back(*step);
        }
        return parsed;
    }

  private:
    static std::optional<ScriptStep> parse_token(std::string_view token, std::string& what) {
        uint32_t repeats = 1;
        // The last star starts the count, and a star in first place is a key itself: "*" types a
        // star and "**3" types three.
        if (const size_t star = token.rfind('*'); star != std::string_view::npos && star > 0) {
            const std::string_view count = token.substr(star + 1);
            // An empty count, as in "a*", is reported as a bad count. Anything else that is not
            // digits, as in "a*b", stays in the token and fails later as an unknown key.
            if (all_digits(count) || count.empty()) {
                const std::optional<uint32_t> n = number(count, script_limits::most_repeats, false);
                if (!n || *n == 0) {
                    what = "has a bad count: a key repeats 1 to " +
                           std::to_string(script_limits::most_repeats) + " times, as in Right*10";
                    return std::nullopt;
                }
                repeats = *n;
                token = token.substr(0, star);
            }
        }
        std::optional<ScriptStep> step = parse_item(token, what);
        if (step) {
            step->repeats = repeats;
            // Checks the pause together with its count, so wait:10s*7 is refused here as 70 s. Key
            // presses have pause_ms 0 and pass.
            if (uint64_t{step->pause_ms} * repeats > script_limits::longest_wait_ms) {
                what = "pauses longer than " +
                       std::to_string(script_limits::longest_wait_ms / 1000) + " s";
                return std::nullopt;
            }
        }
        return step;
    }

    static std::optional<ScriptStep> parse_item(std::string_view item, std::string& what) {
        if (starts_with_any_case(item, "wait:")) {
            return parse_wait(item.substr(5), what);
        }
        // A lone "#" is the character itself; only with something after it does it start a raw
        // code. Raw codes are always single, so "#0 #77" types the same codes as Right but counts
        // as two presses.
        if (item.size() > 1 && item[0] == '#') {
            const std::optional<uint32_t> code = number(item.substr(1), 255, true);
            if (!code) {
                what = "is no code: a raw code is #0 to #255, or #0x00 to #0xFF";
                return std::nullopt;
            }
            return press_of(KeyCode::plain(static_cast<uint8_t>(*code)));
        }
        Modifiers held{};
        bool modified = false;
        for (;;) {
            // Modifiers may come in any order and repeat. Each length test leaves at least one
            // character for the key, so in "Alt++" the second plus is the key.
            if (item.size() > 4 && starts_with_any_case(item, "alt+")) {
                held.alt = true;
                item.remove_prefix(4);
            } else if (item.size() > 5 && starts_with_any_case(item, "ctrl+")) {
                held.ctrl = true;
                item.remove_prefix(5);
            } else if (item.size() > 6 && starts_with_any_case(item, "shift+")) {
                held.shift = true;
                item.remove_prefix(6);
            } else {
                break;
            }
            modified = true;
        }
        // Names are tried before single characters; with no one-letter name in the table, the two
        // cannot clash.
        if (const Key named = key_named(item); named != Key::none) {
            const KeyCode code = pc_key_code(named, held);
            if (code.kind != KeyCode::Kind::none) {
                return press_of(code);
            }
            // Only space gets here, with Shift at most; with Ctrl or Alt it has no code.
            if (!held.ctrl && !held.alt) {
                return press_of(KeyCode::plain(' '));  // space types itself
            }
            what = "gives no code on a PC keyboard";
            return std::nullopt;
        }
        size_t at = 0;
        const char32_t ch = next_utf8(item, at);
        // `at` stops after the first character, so anything left over means the item is longer
        // than one character and no known name.
        if (at != item.size() || ch == invalid_utf8) {
            what = ch == invalid_utf8 ? "is not UTF-8 text"
                                      : "is not a key: the keys are " + key_list() +
                                            ", or one character (a, Z, \u0444, 1)";
            return std::nullopt;
        }
        if (ch < 0x20 || ch == 0x7F) {
            what = "is a control character: write it as a raw code (#" +
                   std::to_string(static_cast<uint32_t>(ch)) + ")";
            return std::nullopt;
        }
        if (!modified) {
            const int byte = unicode_to_cp866(ch);
            if (byte < 0) {
                what = "is a character that code page 866 does not have";
                return std::nullopt;
            }
            return press_of(KeyCode::plain(static_cast<uint8_t>(byte)));
        }
        const std::optional<KeyPress> typing =
            ch < 0x80 ? us_key_typing(static_cast<char>(ch)) : std::nullopt;
        if (!typing) {
            what =
                "has a modifier with a key that is not on a US keyboard: write Alt+d, not "
                "Alt+\u0432";
            return std::nullopt;
        }
        // An upper-case letter or symbol brings its own Shift, so Shift+d and Shift+D both type D.
        // With Ctrl or Alt the added Shift changes nothing, as character codes ignore it there.
        held.shift = held.shift || typing->held.shift;
        if (!held.ctrl && !held.alt) {
            // Shift alone: the character the key types with it.
            return press_of(KeyCode::plain(static_cast<uint8_t>(shifted_character(typing->key))));
        }
        const KeyCode code = pc_key_code(typing->key, held);
        if (code.kind == KeyCode::Kind::none) {
            what = "gives no code on a PC keyboard";
            return std::nullopt;
        }
        return press_of(code);
    }

    static std::optional<ScriptStep> parse_wait(std::string_view time, std::string& what) {
        uint32_t scale = 0;
        // "ms" has to be tried before "s", since 500ms ends in both. Without a unit, scale stays 0
        // and the pause is refused.
        if (time.size() > 2 && time.ends_with("ms")) {
            time.remove_suffix(2);
            scale = 1;
        } else if (time.size() > 1 && time.ends_with("s")) {
            time.remove_suffix(1);
            scale = 1000;
        }
        // Testing scale first also avoids dividing by zero. The limit is in the unit written:
        // 60000 for ms, 60000 / 1000 = 60 for s.
        const std::optional<uint32_t> amount =
            scale == 0 ? std::nullopt : number(time, script_limits::longest_wait_ms / scale, false);
        if (!amount || !all_digits(time)) {
            what = "is no pause: a pause is wait:500ms or wait:2s, at most " +
                   std::to_string(script_limits::longest_wait_ms / 1000) + " s";
            return std::nullopt;
        }
        ScriptStep step;
        step.pause_ms = *amount * scale;
        return step;
    }

    // Sets code_count to at least 1, which is what tells a press from a pause. The unused second
    // slot is 0, so equal presses compare equal as steps.
    static ScriptStep press_of(KeyCode code) {
        ScriptStep step;
        if (code.kind == KeyCode::Kind::extended) {
            step.codes = {0, code.value};
            step.code_count = 2;
        } else {
            step.codes = {code.value, 0};
            step.code_count = 1;
        }
        return step;
    }

    std::string_view text_;
};

}  // namespace

ParsedScript parse_key_script(std::string_view text) {
    return Parser(text).run();
}

std::string describe(const ScriptError& error) {
    std::string shown = error.token;
    size_t characters = 0;
    for (size_t at = 0; at < shown.size(); ++at) {
        // Counts only bytes that start a UTF-8 character, so the cut never falls inside one. A
        // token of 41 characters is shown as its first 40 and an ellipsis.
        if ((static_cast<uint8_t>(shown[at]) & 0xC0) != 0x80 &&
            ++characters > script_limits::longest_shown_token) {
            shown = shown.substr(0, at) + "\u2026";
            break;
        }
    }
    if (error.token_number == 0) {
        return error.what;
    }
    return quoted_name(shown) + " at line " + std::to_string(error.line) + ", column " +
           std::to_string(error.column) + " (token " + std::to_string(error.token_number) + ") " +
           error.what;
}

std::vector<uint8_t> script_codes(const KeyScript& script) {
    std::vector<uint8_t> codes;
    for (const ScriptStep& step : script.steps) {
        for (uint32_t i = 0; i < step.repeats; ++i) {
            // Each press() call makes a new span, but both look at the step's own array, so the
            // two iterators form one range. A pause has an empty span and adds nothing.
            codes.insert(codes.end(), step.press().begin(), step.press().end());
        }
    }
    return codes;
}

// Looks past pauses without consuming them, so a script with only pauses left is done and they
// need not be waited out. After stop() the step list is empty and this is true at once.
bool ScriptPlayer::done() {
    for (size_t at = step_; at < script_.steps.size(); ++at) {
        if (!script_.steps[at].is_pause()) {
            return false;
        }
    }
    return true;
}

uint64_t ScriptPlayer::take_pauses() {
    uint64_t total = 0;
    // Between two repeats of a press the current step is still that press, so the loop ends at
    // once and gives 0.
    while (step_ < script_.steps.size() && script_.steps[step_].is_pause()) {
        total += uint64_t{script_.steps[step_].pause_ms} * script_.steps[step_].repeats;
        ++step_;
    }
    return total;
}

std::span<const uint8_t> ScriptPlayer::take_press() {
    // Pauses not collected before this call are dropped here, and their length is lost.
    take_pauses();
    if (step_ >= script_.steps.size()) {
        return {};
    }
    const ScriptStep& step = script_.steps[step_];
    // For Right*2 the first call counts to 1 and stays on the step; the second reaches 2, resets
    // the counter and moves on.
    if (++done_repeats_ >= step.repeats) {
        done_repeats_ = 0;
        ++step_;
    }
    // The span points into the player's own script, so it must be used before stop() or the end of
    // the player.
    return step.press();
}

}  // namespace wirebox
