// PrintScreen in the window: the picture saved in the current folder, and a note for the title.
#pragma once

#include <string>

#include "screen/page.h"

namespace wirebox {

// Saves `shown` as the next free picture file of `program` in the current folder. Returns what
// the title should say for a moment; a failure also goes to standard error, naming the folder
// (`start_folder` when the current one is gone).
std::string save_picture_with_note(const std::string& program, const std::string& start_folder,
                                   const Page& shown);

}  // namespace wirebox
