// Runs a built program as its own process, as a user would.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wirebox::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs bin/`program` with `input` on standard input (a pipe, then closed), the environment
// changed by `env` (an empty value unsets the variable) and `arguments` after its name.
ProcessResult run_program(const std::string& program, const std::string& input,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& arguments = {});

std::string bin_path(const std::string& program);

}  // namespace wirebox::test
