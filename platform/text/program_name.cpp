/*
 * Gives the name last set, or glibc's short invocation name while the pointer is null.
 */
#include "text/program_name.h"

#include <cerrno>

namespace wirebox {
namespace {

const char* own_name = nullptr;

}  // namespace

const char* program_name() {
    return own_name != nullptr ? own_name : program_invocation_short_name;
}

void set_program_name(const char* name) {
    own_name = name;
}

}  // namespace wirebox
