// WIREBOX_HOLD=on: the window or the terminal keeps showing the final picture after the program
// has ended, until a key or the window is closed, for a class to look at. Off, the display
// closes at once, with the program.
#pragma once

#include "display/display.h"

namespace wirebox {

// At the program's own end, with the final picture handed to `display`: waits for a key or the
// display's end when the setting asks for it and the display shows pictures that would go away.
// A signal that asks the program to end still ends it by that signal.
void hold_final_picture(Display& display);
// Whether hold_final_picture would wait, so that the final picture is handed over first.
bool holds_final_picture(const Display& display);
// The program ends otherwise (its keys ended, the display was lost): no hold.
void forgo_hold();
// Ends the process by `signal_number`, as the signal itself would have, once the display that
// held it back is closed.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace wirebox
