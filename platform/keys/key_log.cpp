/*
 * Turns the codes a program read back into a key script. The first lookup builds two tables from
 * code to press name by running presses through pc_key_code, which the script parser uses too, so
 * a name written here reads back as the same codes. KeyLogText::add holds a 0 back until the next
 * code shows whether the two form an extended key, and push_token folds equal tokens into a count.
 * The caller gathers take_settled pieces in order and closes the text with tail.
 */
#include "keys/key_log.h"

#include <array>
#include <cstdio>

#include "keys/key_script.h"
#include "keys/keys.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

// Lines of a log stay about this long.
constexpr size_t line_width = 72;

struct PressNames {
    std::array<std::string, 256> plain;
    std::array<std::string, 256> extended;
};

// Every press a script can name, fewest modifiers first, through the one keyboard table.
PressNames make_press_names() {
    PressNames names;
    const auto name = [&names](const KeyCode& code, const std::string& token) {
        std::string& slot = code.kind == KeyCode::Kind::extended ? names.extended[code.value]
                                                                 : names.plain[code.value];
        // The first name to reach a slot keeps it, so the order of the passes below is the order
        // of preference: Ctrl+M also gives 0x0D, but Enter is there already.
        if (code.kind != KeyCode::Kind::none && slot.empty()) {
            slot = token;
        }
    };
    for (int c = '!'; c <= '~'; ++c) {
        name(KeyCode::plain(static_cast<uint8_t>(c)), std::string(1, static_cast<char>(c)));
    }
    for (int byte = 0x80; byte <= 0xFE; ++byte) {
        const char32_t ch = cp866_to_unicode(static_cast<uint8_t>(byte));
        // A byte that does not survive the trip to Unicode and back gets no name here, because the
        // parser would turn the name into another code.
        if (unicode_to_cp866(ch) == byte) {
            std::string utf8;
            append_utf8(utf8, ch);
            name(KeyCode::plain(static_cast<uint8_t>(byte)), utf8);
        }
    }
    for (const NamedKey& named : script_key_names()) {
        const KeyCode code = pc_key_code(named.key, {});
        // Space is the one named key for which pc_key_code gives nothing without modifiers; it
        // types its own character.
        name(code.kind == KeyCode::Kind::none ? KeyCode::plain(' ') : code,
             std::string(named.name));
    }
    const struct {
        Modifiers held;
        const char* prefix;
    } modified[] = {
        {{.shift = true}, "Shift+"},
        {{.ctrl = true}, "Ctrl+"},
        {{.alt = true}, "Alt+"},
    };
    for (const auto& [held, prefix] : modified) {
        for (const char c : character_keys) {
            if (c != ' ') {
                const char shown = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                name(pc_key_code(character_key(c), held), prefix + std::string(1, shown));
            }
        }
        for (const NamedKey& named : script_key_names()) {
            name(pc_key_code(named.key, held), prefix + std::string(named.name));
        }
    }
    return names;
}

const PressNames& press_names() {
    static const PressNames names = make_press_names();
    return names;
}

std::string raw(uint8_t code, bool hex) {
    char text[8];
    std::snprintf(text, sizeof text, hex ? "#0x%02X" : "#%u", code);
    return text;
}

}  // namespace

std::string plain_press_name(uint8_t code) {
    return press_names().plain[code];
}

std::string extended_press_name(uint8_t scan) {
    return press_names().extended[scan];
}

void KeyLogText::add(uint8_t code) {
    if (zero_pending_) {
        zero_pending_ = false;
        if (std::string name = extended_press_name(code); !name.empty()) {
            push_token(std::move(name));
            return;
        }
        // No key has this pair, so the 0 stands as a raw code. If the second code is also 0, it
        // falls through and waits in turn: 0, 0, 0x4D becomes "#0 Right".
        push_token("#0");
        if (code != 0) {
            // The second code of an extended key no key has: a scan code, so in hexadecimal.
            push_token(raw(code, true));
            return;
        }
    }
    if (code == 0) {
        zero_pending_ = true;
        return;
    }
    std::string name = plain_press_name(code);
    push_token(name.empty() ? raw(code, false) : std::move(name));
}

void KeyLogText::push_token(std::string token) {
    // The parser refuses a count above most_repeats, so a longer run goes on as a new token.
    if (token == token_ && count_ < script_limits::most_repeats) {
        ++count_;
        return;
    }
    if (count_ > 0) {
        std::string written = token_;
        if (count_ > 1) {
            written += '*';
            written += std::to_string(count_);
        }
        settled_ += written;
        line_length_ += written.size();
        if (line_length_ >= line_width) {
            settled_ += '\n';
            line_length_ = 0;
        } else {
            settled_ += ' ';
            ++line_length_;
        }
    }
    token_ = std::move(token);
    count_ = 1;
}

std::string KeyLogText::take_settled() {
    std::string taken;
    // Only the text is handed over; line_length_ stays, so lines still wrap correctly across
    // calls.
    taken.swap(settled_);
    return taken;
}

std::string KeyLogText::tail() const {
    std::string text;
    if (count_ > 0) {
        text = token_;
        if (count_ > 1) {
            text += '*';
            text += std::to_string(count_);
        }
    }
    if (zero_pending_) {
        text += text.empty() ? "#0" : " #0";
    }
    return text;
}

}  // namespace wirebox
