// The name every message of the platform starts with.
#pragma once

namespace wirebox {

// The program's own name once its arguments were taken, else the name it was started by.
const char* program_name();
// Taking the arguments names the program; `name` must outlive every message.
void set_program_name(const char* name);

}  // namespace wirebox
