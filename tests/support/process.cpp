/*
 * Turns a program's bare name into a path under WIREBOX_BIN_DIR and hands it to run_child, with
 * input through a pipe and output kept.
 */
#include "support/process.h"

namespace wirebox::test {

std::string bin_path(const std::string& program) {
    return std::string(WIREBOX_BIN_DIR) + "/" + program;
}

ProcessResult run_program(const std::string& program, const std::string& input,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& arguments) {
    return run_child(bin_path(program), input, env, ChildOutput::keep, ChildInput::pipe, arguments);
}

}  // namespace wirebox::test
