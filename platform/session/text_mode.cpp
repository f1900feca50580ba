// getch before initgraph and after closegraph: the real terminal, or plain standard input.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "keys/key_queue.h"
#include "keys/terminal_key_decoder.h"
#include "session/graphics_session.h"
#include "tty/input.h"
#include "tty/raw_keys.h"
#ifndef __EMSCRIPTEN__
#include "tty/handover.h"
#endif

namespace wirebox {
namespace {

enum class Read { byte, timed_out, ended };

Read read_byte(uint8_t& byte, int timeout_ms) {
    if (timeout_ms >= 0) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        int ready = 0;
        do {
            ready = poll(&fd, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            return Read::timed_out;
        }
        if (ready < 0) {
            return Read::ended;
        }
    }
    return read_standard_input({&byte, 1}, {}).ended ? Read::ended : Read::byte;
}

// What one key press gave beyond the code getch returned: an extended key's scan code waits here
// for the next getch.
KeyQueue& unread_codes() {
    static KeyQueue codes;
    return codes;
}

// Reads in raw mode until one whole key press is decoded, as the terminal display reads keys.
void read_terminal_key(KeyQueue& keys) {
    TerminalKeyDecoder decoder;
    while ((keys.empty() || decoder.pending()) &&
           keys.room() >= TerminalKeyDecoder::most_codes_per_byte) {
        uint8_t byte = 0;
        const int wait_ms = decoder.pending() ? TerminalKeyDecoder::sequence_wait_ms : -1;
        const Read got = read_byte(byte, wait_ms);
        if (got == Read::byte) {
            decoder.feed({&byte, 1}, keys);
        } else {
            decoder.timeout(keys);
            if (got == Read::ended) {
                return;
            }
        }
    }
}

int plain_byte() {
    uint8_t byte = 0;
    return read_byte(byte, -1) == Read::byte ? byte : 0;
}

}  // namespace

int text_mode_getch() {
    KeyQueue& keys = unread_codes();
    if (!keys.empty()) {
        return keys.pop();
    }
    std::fflush(stdout);
    termios saved{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
        return plain_byte();
    }
#ifdef __EMSCRIPTEN__
    const termios raw = raw_keys(saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    read_terminal_key(keys);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#else
    take_terminal(saved, raw_keys(saved), {}, -1);
    read_terminal_key(keys);
    give_back_terminal();
#endif
    // The key ends the prompt's line, as Enter would have, so that whatever comes next (the
    // shell's prompt) starts a line of its own; a pipe gets the program's bytes alone.
    if (isatty(STDOUT_FILENO)) {
        [[maybe_unused]] const ssize_t put = write(STDOUT_FILENO, "\n", 1);
    }
    return keys.empty() ? 0 : keys.pop();
}

}  // namespace wirebox
