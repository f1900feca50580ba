#include "files/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wirebox {

int write_whole(int fd, const void* bytes, size_t size, off_t offset) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = offset < 0 ? ::write(fd, at, size) : ::pwrite(fd, at, size, offset);
        if (put > 0) {
            at += put;
            size -= static_cast<size_t>(put);
            if (offset >= 0) {
                offset += put;
            }
        } else if (put == 0) {
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int make_directories(const std::string& dir, mode_t mode) {
    for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
        const std::string folder = dir.substr(0, end);
        if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) {
            return errno;
        }
        if (end == std::string::npos) {
            return 0;
        }
    }
}

}  // namespace wirebox
