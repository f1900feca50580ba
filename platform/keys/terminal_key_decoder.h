// Turns the bytes an xterm-compatible terminal sends for key presses into the key codes getch
// returns. Pure: no clock and no I/O, so that a sequence split across reads still decodes and the
// caller decides how long a lone Esc may wait for the rest of its sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "keys/key_queue.h"

namespace wirebox {

class TerminalKeyDecoder {
  public:
    // How long the bytes of one key press may lie apart before a pending Esc counts as a key.
    static constexpr int sequence_wait_ms = 50;
    // The most codes one byte fed, or one timeout, can push: Esc then Ctrl+@ gives 27, 0, 3.
    static constexpr size_t most_codes_per_byte = 3;

    void feed(std::span<const uint8_t> bytes, KeyQueue& keys);
    // True while bytes are held that may still become one key with the bytes to come.
    bool pending() const { return state_ != State::ground && state_ != State::answer; }
    // No more bytes came within sequence_wait_ms: a lone Esc is 27, Esc [ and Esc O are Alt+[ and
    // Alt+O, any other unfinished sequence is dropped. The terminal's answer to a question
    // (Esc [ ? …) is no key however late its rest comes, so it is not cut short.
    void timeout(KeyQueue& keys);

    // The largest sixel image in pixels, from the last answer to Esc [ ? 2 ; 1 ; 0 S since the
    // last call: a terminal whose window grew takes a larger one.
    struct SixelLimit {
        int width_px = 0;
        int height_px = 0;
    };
    std::optional<SixelLimit> take_sixel_limit();

  private:
    enum class State { ground, escape, csi, answer, ss3, linux_function, utf8 };

    void feed_byte(uint8_t byte, KeyQueue& keys);
    void ground(uint8_t byte, KeyQueue& keys);
    void escape(uint8_t byte, KeyQueue& keys);
    void csi(uint8_t byte, KeyQueue& keys);
    void answer(uint8_t byte, KeyQueue& keys);
    void ss3(uint8_t byte, KeyQueue& keys);
    void utf8(uint8_t byte, KeyQueue& keys);
    void finish_csi(uint8_t final_byte, KeyQueue& keys);
    void start_sequence(State state);

    State state_ = State::ground;
    // An answer's first parameters, each capped, and how many came.
    std::array<unsigned, 4> answer_parameters_{};
    size_t answer_count_ = 0;
    std::optional<SixelLimit> sixel_limit_;
    // Esc [ or Esc O: the first parameter, and whether a parameter byte came at all.
    unsigned first_parameter_ = 0;
    bool in_first_parameter_ = true;
    size_t sequence_length_ = 0;
    // UTF-8: the character so far, the continuation bytes still to come, and the smallest
    // character that needs this many bytes (shorter encodings are refused).
    char32_t character_ = 0;
    int continuation_left_ = 0;
    char32_t smallest_ = 0;
};

}  // namespace wirebox
