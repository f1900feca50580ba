// The file system calls the platform's writers share: whole writes, folders made with their
// parents, the partial names files are written under until whole, and what a failed write means.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace wirebox {

// Writes all `size` bytes, at `offset` or, where it is negative, where the file stands; 0, or the
// errno of the write that failed (EIO for one that wrote nothing).
int write_whole(int fd, const void* bytes, size_t size, off_t offset = -1);

// `dir` and the folders it is in, made where missing with `mode` (less the umask); 0 or the errno
// of the first that could not be made. What is there already, a symlink too, is left as it is.
// (std::filesystem's version adds 2.4 KB to every program the page downloads.)
int make_directories(const std::string& dir, mode_t mode);

// `.NAME.PID.partial`: hidden, and it does not end in `.png`, so no listing or glob of pictures or
// recordings takes it for one.
std::string partial_name(const std::string& name);
// Whether `entry` is a partial file of some process for a final name that `is_final` accepts.
bool is_partial_name(std::string_view entry, bool (*is_final)(std::string_view name));

// What a failed write of a file means to the user, from its errno.
std::string write_error_text(int error);

}  // namespace wirebox
