// Starting built programs as their own processes, as a user would, for the tests and the
// benchmarks.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace wirebox {

// The environment of this process changed by `changes` (an empty value removes the variable).
using Environment = std::map<std::string, std::string>;

// The entries of such an environment, NAME=value.
std::vector<std::string> environment_with(const Environment& changes);

// `words` as exec wants them, ending in nullptr; valid while `words` is unchanged.
std::vector<char*> null_terminated(std::vector<std::string>& words);

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal; -1 when it could not be started
    std::string out;  // standard output and error, when they were kept
    std::string err;
    double wall_ns = 0;  // from start to end
    rusage usage{};
};

enum class ChildOutput { discard, keep };
// `closed`: the program starts with no standard input at all, not even /dev/null.
enum class ChildInput { pipe, closed };

// Runs `path` with `arguments` after its name and `input` on standard input (a pipe, closed after
// it) and waits for it. Input is fed while the output is read, so that neither side can block the
// other.
ProcessResult run_child(const std::string& path, const std::string& input,
                        const Environment& changes, ChildOutput output = ChildOutput::discard,
                        ChildInput stdin_kind = ChildInput::pipe,
                        const std::vector<std::string>& arguments = {});

// Starts the program `command[0]` with the arguments that follow, standard input from /dev/null
// and its output thrown away; the caller waits for it.
pid_t start_child(const std::vector<std::string>& command, const Environment& changes);
// Starts `path` like that but with a pipe on standard input, whose writing end goes to `input`,
// and the descriptors `closed_in_child` closed before it runs.
pid_t start_child_with_input(const std::string& path, const Environment& changes, int& input,
                             const std::vector<int>& closed_in_child = {});
// Waits for a child started with one of the above.
ProcessResult wait_for_child(pid_t pid);

// What a shell command writes on standard output.
std::string shell_output(const std::string& command);
// `text` as one word for a shell.
std::string shell_quote(const std::string& text);

}  // namespace wirebox
