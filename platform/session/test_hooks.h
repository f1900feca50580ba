// Where a test that runs a program in-process takes the place of the display, or watches the
// program's key waits and its end.
#pragma once

#include <functional>
#include <memory>

#include "display/display.h"
#include "screen/screen.h"

namespace wirebox {

// Each is empty by default.
struct Hooks {
    // Replaces the choice that WIREBOX_DISPLAY makes.
    std::function<std::unique_ptr<Display>()> make_display;
    // Called at every key wait, with the screen as it stands then.
    std::function<void(const Screen&)> on_key_wait;
    // Called, after closegraph, instead of ending the process when input ends or the display goes.
    // It must not return.
    std::function<void(WaitResult)> on_end;
};
Hooks& hooks();

}  // namespace wirebox
