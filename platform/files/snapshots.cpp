/*
 * Writes numbered pictures of one run into a directory that stays open and locked through
 * `dir_fd_`. `start` opens and locks it, `take` adds a picture through write_png, and the first
 * success also clears out the earlier run's pictures. A `dir_fd_` of -1 means inactive, and `take`
 * then returns at once. Failures in `take` go through `give_up`, which closes the directory, so
 * later calls stay silent.
 */
#include "files/snapshots.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/file_io.h"
#include "files/png_file.h"
#include "files/replaced_file.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {

std::string snapshot_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.png", number);
    return name;
}

bool is_snapshot_name(std::string_view name) {
    constexpr std::string_view suffix = ".png";
    // The suffix is four characters, so `0001.png` is long enough and `001.png` is not.
    if (name.size() < 4 + suffix.size() || !name.ends_with(suffix)) {
        return false;
    }
    for (const char c : name.substr(0, name.size() - suffix.size())) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string Snapshots::start(const std::string& dir) {
    stop();
    count_ = 0;
    if (dir.empty()) {
        return {};
    }
    dir_ = dir;
    // A failure here is not final: the open below decides, and this earlier error is reported only
    // if that fails too.
    const int not_made = make_directories(dir_, 0777);
    dir_fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) {
        give_up(std::strerror(not_made != 0 ? not_made : errno));
    } else if (!lock_without_waiting(dir_fd_)) {
        // Saved first, because the close in `stop` may change errno.
        const int failed = errno;
        stop();
        if (failed == EWOULDBLOCK) {
            return "WIREBOX_SNAPSHOTS is " + quoted_name(dir_) + ": " + in_use_text;
        }
        give_up(std::string("cannot lock the directory: ") + std::strerror(failed));
    }
    return {};
}

void Snapshots::take(const Page& composed) {
    if (dir_fd_ < 0) {
        return;
    }
    std::string why;
    // 99999999 is the last number that fits eight digits; a ninth would break the sorting of
    // names.
    if (count_ == most_snapshots) {
        give_up(std::to_string(most_snapshots) + " pictures are the most one run keeps");
        return;
    }
    const std::string name = snapshot_name(++count_);
    // The order matters: a failed first write skips the removal, so the earlier run's pictures
    // stay.
    if (!write_png(dir_fd_, name, composed, PngOptions{}, why) ||
        (count_ == 1 && !remove_earlier_run(name, why))) {
        give_up(why);
    }
}

// Only regular files of our names go: a symlink or a directory of such a name, and every other
// name, are the user's.
bool Snapshots::remove_earlier_run(const std::string& kept, std::string& why) {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and `dir_fd_`
    // keeps the lock.
    const int list_fd = ::dup(dir_fd_);
    DIR* list = list_fd < 0 ? nullptr : fdopendir(list_fd);
    if (list == nullptr) {
        if (list_fd >= 0) {
            ::close(list_fd);
        }
        why = std::string("cannot list the directory: ") + std::strerror(errno);
        return false;
    }
    bool removed_all = true;
    while (const dirent* entry = readdir(list)) {
        const std::string_view name = entry->d_name;
        if (name == kept || (!is_snapshot_name(name) && !is_partial_name(name, is_snapshot_name))) {
            continue;
        }
        struct stat info {};
        if (fstatat(dir_fd_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        // ENOENT means the file is already gone, which serves as well.
        if (unlinkat(dir_fd_, entry->d_name, 0) != 0 && errno != ENOENT) {
            why = "cannot remove the earlier run's " + quoted_name(name) + ": " +
                  std::strerror(errno);
            removed_all = false;
            break;
        }
    }
    closedir(list);
    return removed_all;
}

void Snapshots::stop() {
    if (dir_fd_ >= 0) {
        ::close(dir_fd_);
        dir_fd_ = -1;
    }
}

void Snapshots::give_up(const std::string& why) {
    std::fprintf(stderr, "%s: snapshots to %s stopped: %s\n", program_name(),
                 quoted_name(dir_).c_str(), why.c_str());
    stop();
}

}  // namespace wirebox
