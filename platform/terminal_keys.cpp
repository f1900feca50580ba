#include "terminal_keys.h"

#include <array>
#include <string_view>

#include "cp866.h"
#include "keys.h"

namespace wirebox {
namespace {

constexpr uint8_t esc = 0x1B;

// What a finished sequence gives: a plain code, or 0 and a scan code.
struct Key {
    uint8_t code = 0;
    bool extended = false;
};
constexpr Key plain(uint8_t code) {
    return {code, false};
}
constexpr Key extended(uint8_t scan) {
    return {scan, true};
}

constexpr uint8_t scan_back_tab = 0x0F;

struct ByteKey {
    uint8_t byte;
    Key key;
};

// Esc [ <letter> and Esc O <letter>, with or without parameters: a modifier (Esc [1;5A is
// Ctrl+Up) gives the plain key. The lower-case arrows are rxvt's Shift and Ctrl arrows.
constexpr ByteKey letter_keys[] = {
    {'A', extended(scan::up)},    {'B', extended(scan::down)}, {'C', extended(scan::right)},
    {'D', extended(scan::left)},  {'H', extended(scan::home)}, {'F', extended(scan::end)},
    {'P', extended(scan::f1)},    {'Q', extended(scan::f2)},   {'R', extended(scan::f3)},
    {'S', extended(scan::f4)},    {'a', extended(scan::up)},   {'b', extended(scan::down)},
    {'c', extended(scan::right)}, {'d', extended(scan::left)},
};
// Only after Esc [.
constexpr ByteKey csi_only_keys[] = {{'Z', extended(scan_back_tab)}};
// Only after Esc O: the keypad's Enter in application mode.
constexpr ByteKey ss3_only_keys[] = {{'M', plain(13)}};

// Esc [ <number> ~ (VT220 and xterm; rxvt ends modified forms in $, ^ or @ instead of ~).
struct NumberKey {
    unsigned number;
    uint8_t scan;
};
constexpr NumberKey number_keys[] = {
    {1, scan::home},      {2, scan::insert}, {3, scan::del},  {4, scan::end},  {5, scan::page_up},
    {6, scan::page_down}, {7, scan::home},   {8, scan::end},  {11, scan::f1},  {12, scan::f2},
    {13, scan::f3},       {14, scan::f4},    {15, scan::f5},  {17, scan::f6},  {18, scan::f7},
    {19, scan::f8},       {20, scan::f9},    {21, scan::f10}, {23, scan::f11}, {24, scan::f12},
};
constexpr std::string_view number_finals = "~$^@";

// The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
constexpr std::string_view linux_function_finals = "ABCDE";
constexpr uint8_t linux_function_scans[] = {scan::f1, scan::f2, scan::f3, scan::f4, scan::f5};

// Esc and a key is that key with Alt. Beyond the keys that type characters, the terminal sends
// Backspace, Enter and Tab as bytes of their own. 0 means no Alt form.
constexpr uint8_t alt_code(uint8_t byte) {
    switch (byte) {
        case 0x7F:
            return 0x0E;  // Backspace
        case '\r':
            return 0x1C;  // Enter
        case '\t':
            return 0xA5;  // Tab
        default:
            return scan::alt_code(static_cast<char>(byte));
    }
}

template <size_t n>
const Key* find_letter(const ByteKey (&table)[n], uint8_t byte) {
    for (const auto& entry : table) {
        if (entry.byte == byte) {
            return &entry.key;
        }
    }
    return nullptr;
}

void push_key(const Key& key, KeyQueue& keys) {
    if (key.extended) {
        keys.push_extended(key.code);
    } else {
        keys.push(key.code);
    }
}

bool is_parameter(uint8_t byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool is_final(uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void TerminalKeyDecoder::feed(std::span<const uint8_t> bytes, KeyQueue& keys) {
    for (const uint8_t byte : bytes) {
        feed_byte(byte, keys);
    }
}

void TerminalKeyDecoder::timeout(KeyQueue& keys) {
    if (state_ == State::escape) {
        keys.push(esc);
    } else if (state_ == State::csi && sequence_length_ == 0) {
        keys.push_extended(alt_code('['));
    } else if (state_ == State::ss3 && sequence_length_ == 0) {
        keys.push_extended(alt_code('O'));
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
        case State::ss3:
            ss3(byte, keys);
            break;
        case State::linux_function: {
            state_ = State::ground;
            const size_t at = linux_function_finals.find(static_cast<char>(byte));
            if (at != std::string_view::npos) {
                keys.push_extended(linux_function_scans[at]);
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
    } else if (byte == 0x7F) {
        keys.push(8);  // Backspace, as most terminals send it
    } else if (byte == 0x00) {
        keys.push_extended(0x03);  // Ctrl+@, as a PC keyboard gives it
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
    } else if (const uint8_t code = alt_code(byte); code != 0) {
        state_ = State::ground;
        keys.push_extended(code);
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

void TerminalKeyDecoder::finish_csi(uint8_t final_byte, KeyQueue& keys) {
    if (number_finals.find(static_cast<char>(final_byte)) != std::string_view::npos) {
        for (const auto& entry : number_keys) {
            if (entry.number == first_parameter_) {
                keys.push_extended(entry.scan);
                return;
            }
        }
        return;
    }
    if (const Key* key = find_letter(letter_keys, final_byte)) {
        push_key(*key, keys);
    } else if (const Key* key = find_letter(csi_only_keys, final_byte)) {
        push_key(*key, keys);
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
        if (const Key* key = find_letter(letter_keys, byte)) {
            push_key(*key, keys);
        } else if (const Key* key = find_letter(ss3_only_keys, byte)) {
            push_key(*key, keys);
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
