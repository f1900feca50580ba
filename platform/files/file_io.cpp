/*
 * Wraps POSIX writes and folder creation so that failures come back as errno values, which
 * write_error_text turns into words, and builds and recognises the names of partial files.
 */
#include "files/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
            // A write that makes no progress ends the loop, which could otherwise spin forever.
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int make_directories(const std::string& dir, mode_t mode) {
    // The search starts at 1 so a leading slash is not taken for an empty folder name: /a/b makes
    // /a, then /a/b.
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

std::string partial_name(const std::string& name) {
    return "." + name + "." + std::to_string(getpid()) + ".partial";
}

bool is_partial_name(std::string_view entry, bool (*is_final)(std::string_view name)) {
    constexpr std::string_view suffix = ".partial";
    if (entry.size() < 1 + suffix.size() || entry.front() != '.' || !entry.ends_with(suffix)) {
        return false;
    }
    // For .a.png.12.partial this leaves a.png.12; splitting at the last dot gives the process
    // number 12 and the final name a.png, which may itself hold dots.
    std::string_view rest = entry.substr(1, entry.size() - 1 - suffix.size());
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size()) {
        return false;
    }
    for (const char c : rest.substr(dot + 1)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return is_final(rest.substr(0, dot));
}

std::string write_error_text(int error) {
    switch (error) {
        case ENOSPC:
            return "no space left on the device";
        case EDQUOT:
            return "the disk quota is used up";
        default:
            return std::strerror(error);
    }
}

}  // namespace wirebox
