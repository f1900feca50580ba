// The keys of a run beside the display's own: a key script typed into the program (WIREBOX_KEYS,
// WIREBOX_KEY_DELAY_MS) and the log of every code it read (WIREBOX_KEYLOG).
#pragma once

#include <cstdint>
#include <string>

#include "display/display.h"
#include "keys/key_queue.h"

namespace wirebox {

// Takes the three settings, once: the script from its text or file, then the log file
// (session/key_log_file.h). A bad one, or settings that name one file for two things
// (files/output_paths.h), end the program with exit_unknown_setting after one line on standard
// error, before anything opens.
void start_key_input();

// Fills `keys` for getch: from the script while it plays, else from the display. Headless (a
// display that shows nothing) the script is the whole input, typed at once: its end is the end
// of input. Elsewhere each of its keys comes after the delay and its pauses, unless the user
// presses a key first: that key is taken, and the script stops.
WaitResult wait_for_codes(Display& display, KeyQueue& keys, std::string& why);

// Every code getch returns goes to the key log.
void log_key(uint8_t code);

}  // namespace wirebox
