// Terminal settings for reading keys one at a time: no line editing, no echo, and no signals or
// flow control from keys, so that Ctrl+C is the code 3.
#pragma once

#include <termios.h>

namespace wirebox {

inline termios raw_keys(const termios& saved) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace wirebox
