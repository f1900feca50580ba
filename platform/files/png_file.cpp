#include "files/png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "files/png_encode.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

// 0, or the errno of the failed write or close.
int write_and_close(int fd, const std::vector<uint8_t>& bytes) {
    int error = write_whole(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error;
}

// Writes the picture under its partial name; returns that name, or an empty string with `why`.
std::string write_partial(int dir_fd, const std::string& name, PngPixels composed,
                          const PngOptions& options, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!encode_png(composed, options, bytes)) {
        why = "cannot write " + quoted_name(name) + ": the PNG encoder failed";
        return {};
    }
    const std::string partial = partial_name(name);
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dir_fd, partial.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Our own process id in the name: a file there is left from a killed earlier process.
        unlinkat(dir_fd, partial.c_str(), 0);
        fd = openat(dir_fd, partial.c_str(), flags, 0644);
    }
    if (fd < 0) {
        why = "cannot create " + quoted_name(name) + ": " + std::strerror(errno);
        return {};
    }
    const int error = write_and_close(fd, bytes);
    if (error != 0) {
        unlinkat(dir_fd, partial.c_str(), 0);
        why = "cannot write " + quoted_name(name) + ": " + write_error_text(error);
        return {};
    }
    return partial;
}

// Links `partial` in as `name` only when nothing has that name; 0 or the errno.
int place_new(int dir_fd, const std::string& partial, const std::string& name) {
#ifdef RENAME_NOREPLACE
    if (renameat2(dir_fd, partial.c_str(), dir_fd, name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        const int error = errno;
        unlinkat(dir_fd, partial.c_str(), 0);
        return error;
    }
#endif
    // Filesystems without that rename still refuse to link over a name.
    const int error = linkat(dir_fd, partial.c_str(), dir_fd, name.c_str(), 0) == 0 ? 0 : errno;
    unlinkat(dir_fd, partial.c_str(), 0);
    return error;
}

}  // namespace

bool write_png(int dir_fd, const std::string& name, PngPixels composed, const PngOptions& options,
               std::string& why) {
    struct stat existing {};
    if (fstatat(dir_fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode)) {
        why = quoted_name(name) + " exists and is not a regular file; it was left alone";
        return false;
    }
    const std::string partial = write_partial(dir_fd, name, composed, options, why);
    if (partial.empty()) {
        return false;
    }
    // A rename replaces a symlink put there meanwhile, never what it points to.
    if (renameat(dir_fd, partial.c_str(), dir_fd, name.c_str()) != 0) {
        why = "cannot put " + quoted_name(name) + " in place: " + std::strerror(errno);
        unlinkat(dir_fd, partial.c_str(), 0);
        return false;
    }
    return true;
}

NewPng write_new_png(int dir_fd, const std::string& name, PngPixels composed,
                     const PngOptions& options, std::string& why) {
    const std::string partial = write_partial(dir_fd, name, composed, options, why);
    if (partial.empty()) {
        return NewPng::failed;
    }
    const int error = place_new(dir_fd, partial, name);
    if (error == EEXIST) {
        return NewPng::name_taken;
    }
    if (error != 0) {
        why = "cannot put " + quoted_name(name) + " in place: " + std::strerror(error);
        return NewPng::failed;
    }
    return NewPng::written;
}

}  // namespace wirebox
