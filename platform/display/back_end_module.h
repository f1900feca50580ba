// The window and the terminal are modules, loaded only when that display is asked for: a headless
// run, or one in the terminal, then maps none of the other displays' libraries.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"

namespace wirebox {

// The display of the module `back_end`.so beside the program, or nullptr with the reason.
std::unique_ptr<Display> load_display_module(const std::string& back_end,
                                             const DisplaySettings& settings, std::string& why);

}  // namespace wirebox
