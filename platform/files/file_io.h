// The file system calls the platform's writers share: whole writes, and folders made with their
// parents.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace wirebox {

// Writes all `size` bytes, at `offset` or, where it is negative, where the file stands; 0, or the
// errno of the write that failed (EIO for one that wrote nothing).
int write_whole(int fd, const void* bytes, size_t size, off_t offset = -1);

// `dir` and the folders it is in, made where missing with `mode` (less the umask); 0 or the errno
// of the first that could not be made. What is there already, a symlink too, is left as it is.
// (std::filesystem's version adds 2.4 KB to every program the page downloads.)
int make_directories(const std::string& dir, mode_t mode);

}  // namespace wirebox
