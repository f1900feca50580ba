// The names of captures in the user's folders, and a picture saved under the next free one.
#pragma once

#include <ctime>
#include <string>

#include "files/png_file.h"

namespace wirebox {

// More captures than this in one second are a runaway key, not a user.
inline constexpr int most_captures_per_second = 1000;

// `<program>-YYYYMMDD-HHMMSS.png` for the first attempt, then `-2`, `-3`, … before `.png`;
// `extension` instead of `.png` for other files.
std::string capture_name(const std::string& program, const std::tm& local_time, int attempt,
                         const char* extension = ".png");

// Writes `picture` into the directory `dir_fd` under the first capture name for `now` that is not
// taken. Never replaces a file. Returns the name, or an empty string with the reason in `why`.
std::string save_capture(int dir_fd, const std::string& program, std::time_t now,
                         const IndexedPicture& picture, const PngOptions& options,
                         std::string& why);

}  // namespace wirebox
