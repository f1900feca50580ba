/*
 * Builds dated file names and saves a picture under the first one that is free. save_capture()
 * takes names from capture_name() with a rising attempt number, skips those that exist, and lets
 * write_new_png() settle the case where a name is taken in between.
 */
#include "captures/capture_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "text/quoted_name.h"

namespace wirebox {

std::string capture_name(const std::string& program, const std::tm& local_time, int attempt,
                         const char* extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    std::string name = program + "-" + stamp;
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name + extension;
}

std::string save_capture(int dir_fd, const std::string& program, std::time_t now,
                         const IndexedPicture& picture, const PngOptions& options,
                         std::string& why) {
    std::tm local_time{};
    // Converted once, so that every attempt shares one stamp and only the suffix changes.
    localtime_r(&now, &local_time);
    for (int attempt = 1; attempt <= most_captures_per_second; ++attempt) {
        const std::string name = capture_name(program, local_time, attempt);
        struct stat taken {};
        // A symlink counts as taken even when its target is missing, because the link itself is
        // looked at.
        if (fstatat(dir_fd, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        // Only ENOENT means the name is free; after another error nothing is known about it, so
        // the search ends.
        if (errno != ENOENT) {
            why = "cannot look for " + quoted_name(name) + ": " + std::strerror(errno);
            return {};
        }
        switch (write_new_png(dir_fd, name, picture, options, why)) {
            case NewPng::written:
                return name;
            case NewPng::name_taken:
                continue;  // by another program in the same second
            case NewPng::failed:
                return {};
        }
    }
    why = "there are already " + std::to_string(most_captures_per_second) +
          " pictures for this second";
    return {};
}

}  // namespace wirebox
