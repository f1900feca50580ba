// Taking the terminal on standard input for raw keys and giving it back on every way out: the
// normal end, exit(), a signal that ends the process, a stop. The terminal display, the headless
// display on a terminal and the text mode's key wait share it, one at a time.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace wirebox {

// What is written to standard output on taking the terminal and on giving it back (both may be
// empty). The views must stay valid until the terminal is given back.
struct TerminalScreen {
    std::string_view enter;
    std::string_view leave;
};

// The terminal's title set to `title` (control characters left out), the one before kept on
// xterm's title stack; `title_given_back` takes it from there again. Terminals without a stack
// ignore both or keep the title.
std::string title_set(std::string_view title);
constexpr std::string_view title_given_back = "\x1b[23;0t";

// Sets `raw` on standard input's terminal and writes `screen.enter`. Until give_back_terminal,
// a signal that would end the process first restores `saved` and writes `screen.leave`, then
// ends it as it would have; a stop gives the terminal back until the process continues. Signals
// that were ignored stay ignored. `wake_fd`, when not -1, gets a byte at every event below.
void take_terminal(const termios& saved, const termios& raw, TerminalScreen screen, int wake_fd);
void give_back_terminal();
bool terminal_taken();

// What happened since the last call.
struct TerminalEvents {
    bool resized = false;
    bool continued = false;  // the screen's content is not ours to trust
    bool hung_up = false;    // the terminal is gone: reads end, writes fail
};
TerminalEvents take_terminal_events();

// Writes all of `bytes` to standard output, or what a gone terminal lets through.
// Async-signal-safe.
void write_to_terminal(std::string_view bytes);

}  // namespace wirebox
