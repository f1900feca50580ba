// What the kernel counts for a child process, and ending one.
#pragma once

#include <sys/types.h>

#include <optional>

#include "child_process.h"
#include "figure_table.h"

namespace wirebox::bench {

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

// The CPU ticks the waiting process uses in 5 s, into `row`, the exact CPU time in its note.
void measure_idle(pid_t pid, FigureRow& row);

}  // namespace wirebox::bench
