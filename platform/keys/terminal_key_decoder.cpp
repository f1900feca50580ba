#include "keys/terminal_key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "keys/keys.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

constexpr uint8_t esc = 0x1B;

struct ByteKey {
    uint8_t byte;
    KeyPress press;
};

// Esc [ <letter> and Esc O <letter>, with or without parameters: a modifier (Esc [1;5A is
// Ctrl+Up) leaves the key as it is. The lower-case arrows are rxvt's Shift and Ctrl arrows.
constexpr ByteKey letter_keys[] = {
    {'A', {Key::up}},    {'B', {Key::down}}, {'C', {Key::right}}, {'D', {Key::left}},
    {'H', {Key::home}},  {'F', {Key::end}},  {'P', {Key::f1}},    {'Q', {Key::f2}},
    {'R', {Key::f3}},    {'S', {Key::f4}},   {'a', {Key::up}},    {'b', {Key::down}},
    {'c', {Key::right}}, {'d', {Key::left}},
};
// Only after Esc [.
constexpr ByteKey csi_only_keys[] = {{'Z', {Key::tab, {.shift = true}}}};
// Only after Esc O: the keypad's Enter in application mode.
constexpr ByteKey ss3_only_keys[] = {{'M', {Key::enter}}};

// Esc [ <number> ~ (VT220 and xterm; rxvt ends modified forms in $, ^ or @ instead of ~).
struct NumberKey {
    unsigned number;
    Key key;
};
constexpr NumberKey number_keys[] = {
    {1, Key::home},      {2, Key::insert}, {3, Key::del},  {4, Key::end},  {5, Key::page_up},
    {6, Key::page_down}, {7, Key::home},   {8, Key::end},  {11, Key::f1},  {12, Key::f2},
    {13, Key::f3},       {14, Key::f4},    {15, Key::f5},  {17, Key::f6},  {18, Key::f7},
    {19, Key::f8},       {20, Key::f9},    {21, Key::f10}, {23, Key::f11}, {24, Key::f12},
};
constexpr std::string_view number_finals = "~$^@";

// The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
constexpr std::string_view linux_function_finals = "ABCDE";
constexpr Key linux_function_keys[] = {Key::f1, Key::f2, Key::f3, Key::f4, Key::f5};

// The key a byte below 0x20 or 0x7F stands for. Most are Ctrl with a key; Backspace, Tab and
// Enter have bytes of their own, which Ctrl+H, Ctrl+I and Ctrl+M share on a PC too.
std::optional<KeyPress> control_byte_key(uint8_t byte) {
    constexpr Modifiers ctrl{.ctrl = true};
    switch (byte) {
        case 0x00:
            return KeyPress{character_key('2'), ctrl};  // Ctrl+@
        case 0x08:
        case 0x7F:
            return KeyPress{Key::backspace};  // terminals send one or the other
        case '\t':
            return KeyPress{Key::tab};
        case '\r':
            return KeyPress{Key::enter};
        case 0x1C:
            return KeyPress{character_key('\\'), ctrl};
        case 0x1D:
            return KeyPress{character_key(']'), ctrl};
        case 0x1E:
            return KeyPress{character_key('6'), ctrl};
        case 0x1F:
            return KeyPress{character_key('-'), ctrl};
        default:
            break;
    }
    if (byte >= 0x01 && byte <= 0x1A) {
        return KeyPress{character_key(static_cast<char>('a' + byte - 1)), ctrl};
    }
    return std::nullopt;
}

// Esc and a byte is the byte's key with Alt: a character's key, or Backspace, Tab or Enter.
// Other control bytes have no Alt form that a terminal sends.
KeyCode alt_code(uint8_t byte) {
    std::optional<KeyPress> press;
    if (byte >= 0x20 && byte < 0x7F) {
        press = us_key_typing(static_cast<char>(byte));
    } else if (byte == 0x08 || byte == 0x7F || byte == '\t' || byte == '\r') {
        press = control_byte_key(byte);
    }
    if (!press) {
        return {};
    }
    press->held.alt = true;
    return pc_key_code(press->key, press->held);
}

template <size_t n>
const KeyPress* find_letter(const ByteKey (&table)[n], uint8_t byte) {
    for (const auto& entry : table) {
        if (entry.byte == byte) {
            return &entry.press;
        }
    }
    return nullptr;
}

void push_press(const KeyPress& press, KeyQueue& keys) {
    push_key(pc_key_code(press.key, press.held), keys);
}

bool is_parameter(uint8_t byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool is_final(uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
// A parameter string that starts with one of < = > ? is private: terminals begin their reports
// with one (device attributes Esc [ ? 64 ; … c, graphics Esc [ ? 2 ; 0 ; W ; H S, SGR mouse
// Esc [ < …), and no key sends one.
bool is_private_marker(uint8_t byte) {
    return byte >= 0x3C && byte <= 0x3F;
}

}  // namespace

void TerminalKeyDecoder::feed(std::span<const uint8_t> bytes, KeyQueue& keys) {
    for (const uint8_t byte : bytes) {
        feed_byte(byte, keys);
    }
}

void TerminalKeyDecoder::timeout(KeyQueue& keys) {
    if (state_ == State::answer) {
        return;
    }
    if (state_ == State::escape) {
        keys.push(esc);
    } else if (state_ == State::csi && sequence_length_ == 0) {
        push_key(alt_code('['), keys);
    } else if (state_ == State::ss3 && sequence_length_ == 0) {
        push_key(alt_code('O'), keys);
    }
    state_ = State::ground;
}

void TerminalKeyDecoder::feed_byte(uint8_t byte, KeyQueue& keys) {
    switch (state_) {
        case State::ground:
            ground(byte, keys);
            break;
        case State::escape:
            escape(byte, keys);
            break;
        case State::csi:
            csi(byte, keys);
            break;
        case State::answer:
            answer(byte, keys);
            break;
        case State::ss3:
            ss3(byte, keys);
            break;
        case State::linux_function: {
            state_ = State::ground;
            const size_t at = linux_function_finals.find(static_cast<char>(byte));
            if (at != std::string_view::npos) {
                push_press({linux_function_keys[at]}, keys);
            } else {
                ground(byte, keys);
            }
            break;
        }
        case State::utf8:
            utf8(byte, keys);
            break;
    }
}

void TerminalKeyDecoder::ground(uint8_t byte, KeyQueue& keys) {
    if (byte == esc) {
        state_ = State::escape;
    } else if (const auto press = control_byte_key(byte)) {
        push_press(*press, keys);
    } else if (byte < 0x80) {
        keys.push(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        state_ = State::utf8;
        character_ = byte & 0x1F;
        continuation_left_ = 1;
        smallest_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        state_ = State::utf8;
        character_ = byte & 0x0F;
        continuation_left_ = 2;
        smallest_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        state_ = State::utf8;
        character_ = byte & 0x07;
        continuation_left_ = 3;
        smallest_ = 0x10000;
    }
    // Other bytes cannot begin a UTF-8 character: dropped.
}

void TerminalKeyDecoder::escape(uint8_t byte, KeyQueue& keys) {
    if (byte == '[') {
        start_sequence(State::csi);
    } else if (byte == 'O') {
        start_sequence(State::ss3);
    } else if (byte == esc) {
        keys.push(esc);  // the first Esc was a key of its own; the second may begin a sequence
    } else if (const KeyCode code = alt_code(byte); code.kind != KeyCode::Kind::none) {
        state_ = State::ground;
        push_key(code, keys);
    } else {
        state_ = State::ground;
        keys.push(esc);
        ground(byte, keys);
    }
}

void TerminalKeyDecoder::start_sequence(State state) {
    state_ = state;
    first_parameter_ = 0;
    in_first_parameter_ = true;
    sequence_length_ = 0;
}

void TerminalKeyDecoder::csi(uint8_t byte, KeyQueue& keys) {
    if (byte == '[' && sequence_length_ == 0) {
        state_ = State::linux_function;
        return;
    }
    ++sequence_length_;
    if (sequence_length_ == 1 && is_private_marker(byte)) {
        state_ = State::answer;
        answer_parameters_ = {};
        answer_count_ = byte == '?' ? 1 : 0;
        return;
    }
    if (is_parameter(byte)) {
        if (byte >= '0' && byte <= '9' && in_first_parameter_) {
            // Capped: no key has a number this large, and the value cannot overflow.
            if (first_parameter_ < 1000) {
                first_parameter_ = first_parameter_ * 10 + (byte - '0');
            }
        } else {
            in_first_parameter_ = false;
        }
    } else if (is_final(byte) || byte == '$') {
        state_ = State::ground;
        finish_csi(byte, keys);
    } else if (byte < 0x20 || byte > 0x7E) {
        // Not part of a sequence: the sequence is dropped and the byte is a key of its own.
        state_ = State::ground;
        ground(byte, keys);
    }
    // Intermediate bytes (0x20-0x2F) carry nothing a key needs.
}

void TerminalKeyDecoder::answer(uint8_t byte, KeyQueue& keys) {
    if (is_final(byte)) {
        state_ = State::ground;  // no key; only the sixel geometry is kept
        const auto& p = answer_parameters_;
        // "Esc [ ? 2 ; 0 ; W ; H S": item 2 (sixel geometry), status 0 (success).
        if (byte == 'S' && answer_count_ == 4 && p[0] == 2 && p[1] == 0) {
            sixel_limit_ = SixelLimit{static_cast<int>(p[2]), static_cast<int>(p[3])};
        }
    } else if (byte == ';') {
        if (answer_count_ > 0 && answer_count_ <= answer_parameters_.size()) {
            ++answer_count_;
        }
    } else if (byte >= '0' && byte <= '9') {
        if (answer_count_ > 0 && answer_count_ <= answer_parameters_.size()) {
            // Capped well inside int: a larger limit means nothing more than this one.
            unsigned& value = answer_parameters_[answer_count_ - 1];
            value = std::min(value * 10 + (byte - '0'), 100'000'000u);
        }
    } else if (byte < 0x20 || byte > 0x7E) {
        // Not part of an answer, which is broken: the byte is a key of its own.
        state_ = State::ground;
        ground(byte, keys);
    }
}

std::optional<TerminalKeyDecoder::SixelLimit> TerminalKeyDecoder::take_sixel_limit() {
    return std::exchange(sixel_limit_, std::nullopt);
}

void TerminalKeyDecoder::finish_csi(uint8_t final_byte, KeyQueue& keys) {
    if (number_finals.find(static_cast<char>(final_byte)) != std::string_view::npos) {
        for (const auto& entry : number_keys) {
            if (entry.number == first_parameter_) {
                push_press({entry.key}, keys);
                return;
            }
        }
        return;
    }
    if (const KeyPress* press = find_letter(letter_keys, final_byte)) {
        push_press(*press, keys);
    } else if (const KeyPress* press = find_letter(csi_only_keys, final_byte)) {
        push_press(*press, keys);
    }
    // Anything else (mouse and focus reports, pasted-text brackets) is not a key.
}

void TerminalKeyDecoder::ss3(uint8_t byte, KeyQueue& keys) {
    ++sequence_length_;
    if (is_parameter(byte)) {
        return;  // old xterms put a modifier here: Esc O 5 A
    }
    state_ = State::ground;
    if (is_final(byte)) {
        if (const KeyPress* press = find_letter(letter_keys, byte)) {
            push_press(*press, keys);
        } else if (const KeyPress* press = find_letter(ss3_only_keys, byte)) {
            push_press(*press, keys);
        }
        return;
    }
    ground(byte, keys);
}

void TerminalKeyDecoder::utf8(uint8_t byte, KeyQueue& keys) {
    if ((byte & 0xC0) != 0x80) {
        // A broken character is dropped; the byte may begin the next key.
        state_ = State::ground;
        ground(byte, keys);
        return;
    }
    character_ = (character_ << 6) | (byte & 0x3F);
    if (--continuation_left_ > 0) {
        return;
    }
    state_ = State::ground;
    const bool valid = character_ >= smallest_ && character_ <= 0x10FFFF &&
                       !(character_ >= 0xD800 && character_ <= 0xDFFF);
    const int code = valid ? unicode_to_cp866(character_) : -1;
    if (code >= 0) {
        keys.push(static_cast<uint8_t>(code));
    }
}

}  // namespace wirebox
