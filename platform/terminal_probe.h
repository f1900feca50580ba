// Asks the terminal what it is, for what its name in the environment does not tell: xterm, for
// one, speaks sixel only when started as a VT340.
#pragma once

#include <string>

namespace wirebox {

// Sends a primary device attributes request and a status report request, and reads the answers
// for at most `timeout_ms`. True when the attributes name sixel graphics (attribute 4). Bytes
// that are not part of the answers (keys typed meanwhile) are appended to `other_input`. Expects
// the terminal in raw mode.
bool terminal_reports_sixel(int in_fd, int out_fd, int timeout_ms, std::string& other_input);

// The attributes answer's parameters ("\x1b[?63;1;4c" gives 63, 1, 4) include 4.
bool attributes_name_sixel(const std::string& answer);

}  // namespace wirebox
