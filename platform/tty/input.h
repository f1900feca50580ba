// Reading key bytes from standard input, and why they stopped coming: every display that reads
// standard input and the text mode's getch end their keys with the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wirebox {

struct StandardInput {
    // A terminal in raw mode, where a read gives nothing only after a hangup.
    bool raw_terminal = false;
    // Ready by poll: a read that would wait finds the bytes taken and is no end.
    bool polled = false;
    // How a failed read's reason names it.
    std::string_view name = "standard input";
};

struct InputRead {
    size_t count = 0;
    bool ended = false;  // no more bytes will come
    // Why they ended; empty at the end of a file or pipe.
    std::string why;
};

// One read of at most `into.size()` bytes, again when a signal cuts it short.
InputRead read_standard_input(std::span<uint8_t> into, const StandardInput& input);

}  // namespace wirebox
