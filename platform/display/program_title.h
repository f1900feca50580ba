// What a program is called where people see it run: the window's title, the terminal's.
#pragma once

#include <string>

namespace wirebox {

// "boxmove — arrows move, space ends" for the five programs, the name alone for any other.
std::string program_title(const std::string& program);

}  // namespace wirebox
