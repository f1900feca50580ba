// The window's title: which program runs and how to end it.
#pragma once

#include <string>

namespace wirebox {

// "boxmove — arrows move, space ends" for the five programs, the name alone for any other.
std::string window_title(const std::string& program);
// The same, saying that a recording runs (Ctrl+PrintScreen) when `recording`.
std::string window_title(const std::string& program, bool recording);
// The same once a recording stopped by itself (a full disk), saying why, until another starts.
std::string window_title_after_stopped_recording(const std::string& program,
                                                 const std::string& why);

}  // namespace wirebox
