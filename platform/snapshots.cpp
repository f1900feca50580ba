/*
 * Saves numbered PNGs of the screen into the directory WIREBOX_SNAPSHOTS names. The open directory
 * descriptor doubles as the on switch: start sets it, take does nothing without it, and the first
 * failure prints one line and closes it.
 */
#include "snapshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "png_file.h"

namespace wirebox {

void Snapshots::start() {
    // A second start closes the earlier directory, and numbering begins again at 0001.png.
    stop();
    count_ = 0;
    const char* dir = std::getenv("WIREBOX_SNAPSHOTS");
    if (dir == nullptr || *dir == '\0') {
        return;
    }
    dir_ = dir;
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    dir_fd_ = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) {
        // The creation error goes first, as a failed open is then usually its consequence.
        give_up(error ? error.message() : std::strerror(errno));
    }
}

void Snapshots::take(const Page& composed) {
    if (dir_fd_ < 0) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", ++count_);
    std::string why;
    if (!write_png(dir_fd_, name, composed, PngOptions{}, why)) {
        give_up(why);
    }
}

void Snapshots::stop() {
    if (dir_fd_ >= 0) {
        ::close(dir_fd_);
        dir_fd_ = -1;
    }
}

void Snapshots::give_up(const std::string& why) {
    std::fprintf(stderr, "wirebox: snapshots to %s stopped: %s\n", dir_.c_str(), why.c_str());
    stop();
}

}  // namespace wirebox
