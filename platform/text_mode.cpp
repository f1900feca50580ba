// getch before initgraph and after closegraph: the real terminal, or plain standard input.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "cp866.h"
#include "graphics_session.h"
#include "raw_keys.h"
#ifndef __EMSCRIPTEN__
#include "terminal_handover.h"
#endif

namespace wirebox {
namespace {

// The bytes of one key press arrive together; what follows within this time belongs to it.
constexpr int same_key_ms = 30;

bool read_byte(unsigned char& byte, int timeout_ms) {
    if (timeout_ms >= 0) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (poll(&fd, 1, timeout_ms) <= 0) {
            return false;
        }
    }
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

// Reads one key in raw mode: an escape sequence gives 0 (the first code of an extended key),
// a UTF-8 character its code page 866 code.
int read_terminal_key() {
    unsigned char first = 0;
    if (!read_byte(first, -1)) {
        return 0;
    }
    unsigned char rest[16];
    int count = 0;
    unsigned char byte = 0;
    while (count < 16 && read_byte(byte, same_key_ms)) {
        rest[count++] = byte;
    }
    if (first == 0x1B) {
        return count > 0 ? 0 : 0x1B;
    }
    if (first >= 0xC0 && count > 0) {
        std::string bytes(1, static_cast<char>(first));
        bytes.append(reinterpret_cast<const char*>(rest), static_cast<size_t>(count));
        size_t at = 0;
        const int code = unicode_to_cp866(next_utf8(bytes, at));
        return code < 0 ? 0 : code;
    }
    return first;
}

}  // namespace

int text_mode_getch() {
    std::fflush(stdout);
    if (!isatty(STDIN_FILENO)) {
        unsigned char byte = 0;
        return read_byte(byte, -1) ? byte : 0;
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        unsigned char byte = 0;
        return read_byte(byte, -1) ? byte : 0;
    }
#ifdef __EMSCRIPTEN__
    const termios raw = raw_keys(saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    const int code = read_terminal_key();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#else
    take_terminal(saved, raw_keys(saved), {}, -1);
    const int code = read_terminal_key();
    give_back_terminal();
#endif
    return code;
}

}  // namespace wirebox
