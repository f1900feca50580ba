// Runs a built program as its own process, as a user would.
#pragma once

#include <map>
#include <string>

#include "child_process.h"

namespace wirebox::test {

using wirebox::ProcessResult;

// Runs bin/`program` with `input` on standard input (a pipe, then closed) and the environment
// changed by `env` (an empty value unsets the variable), keeping what it writes.
ProcessResult run_program(const std::string& program, const std::string& input,
                          const std::map<std::string, std::string>& env);

std::string bin_path(const std::string& program);

}  // namespace wirebox::test
