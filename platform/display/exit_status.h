// The programs' exit statuses besides their own 0 (a normal end) and 1 (no display).
#pragma once

namespace wirebox {

// An argument or a setting that is not understood, before anything opens.
inline constexpr int exit_unknown_setting = 2;
// The keys ended while the program waited for one.
inline constexpr int exit_input_ended = 3;
// The window system or the terminal went away.
inline constexpr int exit_display_lost = 4;
// Ended by a signal, where raising it again did not end the process.
inline constexpr int exit_by_signal(int signal_number) {
    return 128 + signal_number;
}

}  // namespace wirebox
