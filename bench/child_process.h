// Starting the built programs as their own processes, and reading what the kernel counts for them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wirebox::bench {

// The environment of this process changed by `changes` (an empty value removes the variable).
using Environment = std::map<std::string, std::string>;

// The entries of such an environment, NAME=value.
std::vector<std::string> environment_with(const Environment& changes);

struct Finished {
    int status = -1;  // exit status, or 128 + signal
    double wall_ns = 0;
    rusage usage{};
};

// Runs `path` with `input` on standard input (a pipe, closed after it) and standard output and
// error thrown away, and waits for it.
Finished run_to_end(const std::string& path, const std::string& input, const Environment& changes);

// Starts the program `command[0]` with the arguments that follow and standard input from
// /dev/null; the caller waits for it.
pid_t start(const std::vector<std::string>& command, const Environment& changes);
// Starts `path` with a pipe on standard input, whose writing end goes to `input`.
pid_t start_with_input(const std::string& path, const Environment& changes, int& input);
// Waits for a child started with `start`.
Finished wait_for(pid_t pid);

// Clock ticks of CPU the process used so far, utime + stime over all its threads, ended ones
// included, as /proc/PID/stat has them; nothing once it has ended.
std::optional<long long> cpu_ticks(pid_t pid);

// CPU time the whole process used so far, in nanoseconds: utime + stime of all its threads, ended
// ones included, as the kernel keeps it, without the rounding to clock ticks.
std::optional<double> process_cpu_ns(pid_t pid);

// The most memory the process has held so far (VmHWM), in KiB.
std::optional<long> peak_resident_kib(pid_t pid);
// The threads the process has now.
std::optional<long> thread_count(pid_t pid);
// Clock ticks in a second, as `cpu_ticks` counts them.
double ticks_per_second();

// Ends a child: `end_key` already asked it to end; after `grace_ms` it gets SIGTERM, then SIGKILL.
void end_child(pid_t pid, int grace_ms);

// Waits, up to `limit_ms`, until the process sleeps and has used no CPU for 300 ms: it waits for a
// key.
bool settled(pid_t pid, int limit_ms);

}  // namespace wirebox::bench
