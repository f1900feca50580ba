// Runs a built program as its own process, as a user would.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "child_process.h"

namespace wirebox::test {

using wirebox::ProcessResult;

// Runs bin/`program` with `input` on standard input (a pipe, then closed), the environment
// changed by `env` (an empty value unsets the variable) and `arguments` after its name, keeping
// what it writes.
ProcessResult run_program(const std::string& program, const std::string& input,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& arguments = {});

std::string bin_path(const std::string& program);

}  // namespace wirebox::test
