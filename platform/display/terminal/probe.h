// Asks the terminal what it is, for what its name in the environment does not tell: xterm, for
// one, speaks sixel only when started as a VT340.
#pragma once

#include <string>
#include <string_view>

namespace wirebox {

// The request for the largest sixel image: one of the questions below, and asked again alone
// when the answer may have changed.
inline constexpr std::string_view sixel_limit_request = "\x1b[?2;1;0S";

struct SixelSupport {
    bool sixel = false;
    // The largest image the terminal takes, in pixels, where it says (`limited`).
    bool limited = false;
    int max_width_px = 0;
    int max_height_px = 0;
};

// Sends requests for the primary device attributes, the largest sixel image and a status report,
// and reads the answers for at most `timeout_ms`. Sixel is there when the attributes name it
// (attribute 4). Bytes that are not part of the answers (keys typed meanwhile) are appended to
// `other_input`. Expects the terminal in raw mode.
SixelSupport terminal_sixel_support(int in_fd, int out_fd, int timeout_ms,
                                    std::string& other_input);

// The attributes answer's parameters ("\x1b[?63;1;4c" gives 63, 1, 4) include 4.
bool attributes_name_sixel(const std::string& answer);

}  // namespace wirebox
