#include "session/key_log_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "files/file_io.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

// False with errno set when a write fails.
bool write_all_at(int fd, std::string_view bytes, off_t offset) {
    const int error = write_whole(fd, bytes.data(), bytes.size(), offset);
    if (error != 0) {
        errno = error;
    }
    return error == 0;
}

bool write_all(int fd, std::string_view bytes) {
    return write_all_at(fd, bytes, -1);
}

#ifndef __EMSCRIPTEN__
bool same_file(const struct stat& info, int fd) {
    struct stat other {};
    return fstat(fd, &other) == 0 && other.st_dev == info.st_dev && other.st_ino == info.st_ino;
}
#endif

}  // namespace

// SIGPIPE is held back for this thread during the write (a write raises it in the writing
// thread), and the one it raised is taken away; the signal's handling stays the program's.
bool write_all_without_sigpipe(int fd, std::string_view bytes) {
#ifdef __EMSCRIPTEN__
    return write_all(fd, bytes);  // the page has no pipes and no signals
#else
    sigset_t pipe_signal;
    sigset_t before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    const bool written = write_all(fd, bytes);
    const int error = errno;
    if (!written && error == EPIPE && !was_pending) {
        const timespec no_wait{};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return written;
#endif
}

bool KeyLogFile::open(const char* path, std::string& why) {
    path_ = path;
#ifdef __EMSCRIPTEN__
    // The page names a file in its own memory: no terminal, pipe or symlink can be there.
    return open_file(why);
#else
    struct stat info {};
    if (::stat(path, &info) == 0) {
        for (const int output : {STDOUT_FILENO, STDERR_FILENO}) {
            if (same_file(info, output)) {
                // The program's own output (WIREBOX_KEYLOG=/dev/stderr): written through it, so
                // that the log and the messages follow one another instead of writing over
                // each other, and nothing is emptied.
                fd_ = ::fcntl(output, F_DUPFD_CLOEXEC, 0);
                why = fd_ < 0 ? std::strerror(errno) : "";
                return fd_ >= 0;
            }
        }
    }
    const bool found = ::lstat(path, &info) == 0;
    if (found && S_ISLNK(info.st_mode)) {
        why = "it is a symlink; it was left alone";
        return false;
    }
    if ((!found && errno == ENOENT) || (found && S_ISREG(info.st_mode))) {
        return open_file(why);
    }
    return open_stream(why);
#endif
}

bool KeyLogFile::open_file(std::string& why) {
    int error = 0;
    if (file_.open(path_, 0666, why, &error) != ReplacedFile::Opened::ok) {
        if (error != 0) {
            why = std::strerror(error);
        }
        return false;
    }
    fd_ = file_.fd();
    rewritable_ = true;
    return true;
}

// A FIFO, a terminal or another device.
bool KeyLogFile::open_stream(std::string& why) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0 && errno == ENXIO) {
        std::fprintf(stderr, "%s: the key log %s is not written: nothing reads that pipe\n",
                     program_name(), quoted_name(path_).c_str());
        return true;
    }
    if (fd_ < 0) {
        why = std::strerror(errno);
        return false;
    }
    // Opened without waiting for a reader; the log itself is written in whole tokens.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) {
        (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    return true;
}

void KeyLogFile::add(uint8_t code) {
    if (fd_ < 0) {
        return;
    }
    text_.add(code);
    const std::string settled = text_.take_settled();
    if (rewritable_ ? !add_to_file(settled) : !write_all_without_sigpipe(fd_, settled)) {
        stop(errno);
    }
}

// The settled text and the tail after what was settled before, then the file cut after them. A
// write that fails puts back the file as it was before, or as much of it as ends in a whole
// token.
bool KeyLogFile::add_to_file(const std::string& settled) {
    const std::string tail = text_.tail() + "\n";
    const off_t settled_after = settled_size_ + static_cast<off_t>(settled.size());
    if (!write_all_at(fd_, settled + tail, settled_size_) ||
        ::ftruncate(fd_, settled_after + static_cast<off_t>(tail.size())) != 0) {
        const int error = errno;
        if (::ftruncate(fd_, settled_size_) == 0 &&
            !write_all_at(fd_, written_tail_, settled_size_)) {
            // The first error is the one reported; this cut is all that is left to try.
            [[maybe_unused]] const int ignored = ::ftruncate(fd_, settled_size_);
        }
        errno = error;
        return false;
    }
    settled_size_ = settled_after;
    written_tail_ = tail;
    return file_.put_in_place();
}

void KeyLogFile::finish() {
    if (fd_ >= 0 && !rewritable_) {
        (void)write_all_without_sigpipe(fd_, text_.tail() + "\n");
    }
}

void KeyLogFile::stop(int error) {
    std::fprintf(
        stderr, "%s: the key log %s stopped: %s\n", program_name(), quoted_name(path_).c_str(),
        error == EPIPE ? "nothing reads that pipe any more" : write_error_text(error).c_str());
    if (rewritable_) {
        file_.close();
    } else {
        ::close(fd_);
    }
    fd_ = -1;
}

}  // namespace wirebox
