#include "files/replaced_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_io.h"

namespace wirebox {

#ifdef __EMSCRIPTEN__

// The page's files live in memory, new for each run and read by the page alone: there is no
// earlier file to keep and no other run to share them with.

bool lock_without_waiting(int) {
    return true;
}

ReplacedFile::Opened ReplacedFile::open(const std::string& path, mode_t mode, std::string& why,
                                        int* error) {
    close();
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (error != nullptr) {
        *error = fd_ < 0 ? errno : 0;
    }
    if (fd_ < 0) {
        why = std::string("cannot create it: ") + std::strerror(errno);
        return Opened::failed;
    }
    in_place_ = true;
    return Opened::ok;
}

bool ReplacedFile::put_in_place() {
    return fd_ >= 0;
}

void ReplacedFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    in_place_ = false;
}

#else

namespace {

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr const char* fifo_text = "it is a named pipe, not a regular file; it was left alone";

std::string opening_error(const std::string& path, int error) {
    struct stat found {};
    if (error == ELOOP) {
        return "it is a symlink; it was left alone";
    }
    if (error == ENXIO && lstat(path.c_str(), &found) == 0 && S_ISFIFO(found.st_mode)) {
        return fifo_text;  // one that nothing reads
    }
    return std::string("cannot create it: ") + std::strerror(error);
}

// `path` with its last part replaced by the partial name of that part.
std::string partial_path(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, start) + partial_name(path.substr(start));
}

}  // namespace

bool lock_without_waiting(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

ReplacedFile::Opened ReplacedFile::open(const std::string& path, mode_t mode, std::string& why,
                                        int* error) {
    close();
    if (error != nullptr) {
        *error = 0;
    }
    path_ = path;
    // Never blocking: a FIFO of that name is opened (or refused) at once and then refused.
    constexpr int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    struct stat held {};
    // The run that held the name may replace or remove it just before our lock: then the lock is
    // on a file that no longer has the name, and the name is taken again.
    for (int attempt = 0;; ++attempt) {
        made_name_ = true;
        name_fd_ = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (name_fd_ < 0 && errno == EEXIST) {
            made_name_ = false;
            name_fd_ = ::open(path.c_str(), flags);
            if (name_fd_ < 0 && errno == ENOENT && attempt < 8) {
                continue;
            }
        }
        if (name_fd_ < 0) {
            if (error != nullptr) {
                *error = errno;
            }
            why = opening_error(path, errno);
            return Opened::failed;
        }
        if (fstat(name_fd_, &held) != 0 || !S_ISREG(held.st_mode)) {
            const bool fifo = S_ISFIFO(held.st_mode);
            close();
            why = fifo ? fifo_text : "it exists and is not a regular file; it was left alone";
            return Opened::failed;
        }
        if (!lock_without_waiting(name_fd_)) {
            const int failed = errno;
            ::close(name_fd_);
            name_fd_ = -1;
            made_name_ = false;
            why = failed == EWOULDBLOCK ? in_use_text
                                        : std::string("cannot lock it: ") + std::strerror(failed);
            return failed == EWOULDBLOCK ? Opened::in_use : Opened::failed;
        }
        struct stat now {};
        if (lstat(path.c_str(), &now) == 0 && same_inode(now, held)) {
            break;
        }
        ::close(name_fd_);
        name_fd_ = -1;
        if (attempt == 8) {
            made_name_ = false;
            why = "another program keeps replacing it";
            return Opened::failed;
        }
    }
    // A partial file left by a killed earlier process of our number is ours to replace.
    partial_ = partial_path(path);
    ::unlink(partial_.c_str());
    fd_ = ::open(partial_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        why = std::string("cannot create a file beside it: ") + std::strerror(errno);
        close();
        return Opened::failed;
    }
    // The new file keeps the earlier one's permissions; a new one gets `mode` less the umask,
    // as the name was made.
    (void)fchmod(fd_, held.st_mode & 07777);
    // Locked too: once it takes the name, the lock on the name goes with it.
    (void)lock_without_waiting(fd_);
    return Opened::ok;
}

bool ReplacedFile::put_in_place() {
    if (in_place_) {
        return true;
    }
    if (fd_ < 0 || ::rename(partial_.c_str(), path_.c_str()) != 0) {
        return false;
    }
    in_place_ = true;
    ::close(name_fd_);
    name_fd_ = -1;
    made_name_ = false;
    return true;
}

void ReplacedFile::close() {
    if (fd_ >= 0) {
        if (!in_place_) {
            ::unlink(partial_.c_str());
        }
        ::close(fd_);
        fd_ = -1;
    }
    drop_placeholder();
    if (name_fd_ >= 0) {
        ::close(name_fd_);
        name_fd_ = -1;
    }
    in_place_ = false;
}

// An empty file made only to hold the name goes, unless the name has another file by now.
void ReplacedFile::drop_placeholder() {
    if (!made_name_ || name_fd_ < 0) {
        return;
    }
    made_name_ = false;
    struct stat held {};
    struct stat now {};
    if (fstat(name_fd_, &held) == 0 && lstat(path_.c_str(), &now) == 0 && same_inode(held, now) &&
        now.st_size == 0) {
        ::unlink(path_.c_str());
    }
}

#endif

}  // namespace wirebox
