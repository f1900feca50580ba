/*
 * Feeds the pictures shown to two recordings, one started by a setting and one by a user, and
 * keeps a copy on a display someone sees. opened() has to come before the first show(): it decides
 * whether time is read from the clock or counted in pictures, and makes the page show() copies
 * into. Saving works from that copy, and a user's recording starts with it. Both go to the file
 * the back end names, or else under a free dated name in the user's folder.
 */
#include "captures/captures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "captures/capture_files.h"
#include "files/png_file.h"
#include "files/save_folders.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

// Writes `picture` to `path`, replacing what was there.
bool write_own_file(const std::string& path, const IndexedPicture& picture,
                    const PngOptions& options) {
    // "a.png" gives the folder ".", "/a.png" gives "/", and "out/a.png" gives "out"; the part
    // after the slash is the name inside it.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        return false;
    }
    std::string why;
    const bool written = write_png(
        dir_fd, slash == std::string::npos ? path : path.substr(slash + 1), picture, options, why);
    ::close(dir_fd);
    return written;
}

}  // namespace

uint64_t Captures::steady_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Headless, time is the number of pictures so far times their length: at 40 ms each, the third
// picture comes at 80 ms, however fast it was drawn.
uint64_t Captures::now_ms() const {
    return each_picture_ms_ ? pictures_shown_ * *each_picture_ms_ : clock_();
}

bool Captures::start_setting_recording(const std::string& path, CaptureShape shape,
                                       uint64_t expected_frame_ms, std::string& why) {
    pictures_shown_ = 0;
    if (!setting_.start(path, shape, GifRecording::Replace::existing_file, why)) {
        return false;
    }
    setting_.set_expected_frame_ms(expected_frame_ms);
    return true;
}

void Captures::stop_setting_recording() {
    if (setting_.active()) {
        // Headless, the count is already one past the last picture, so that picture gets its full
        // length too.
        setting_.stop(now_ms());
    }
}

void Captures::opened(const std::string& program, CaptureShape shape, const std::string& save_dir,
                      std::optional<uint64_t> each_picture_ms) {
    program_ = program;
    shape_ = shape;
    save_dir_ = save_dir;
    each_picture_ms_ = each_picture_ms;
    // The page may still hold a picture from an earlier opening; this keeps it out of a new
    // recording until show() has run again.
    shown_any_ = false;
    if (!each_picture_ms_ && !shown_) {
        shown_ = std::make_unique<Page>();
    }
    char folder[4096];
    start_folder_ = getcwd(folder, sizeof folder) != nullptr ? folder : ".";
}

void Captures::show(const Page& picture, const PageArea& changed) {
    // Only a display someone sees is asked for the picture later; headless, copying it would
    // only slow a recording down.
    if (!each_picture_ms_) {
        // Both edges belong to the area, hence the + 1: left 0 and right 639 are 640 bytes. Rows
        // outside it are right already from the calls before.
        const size_t width = static_cast<size_t>(changed.right - changed.left + 1);
        for (int y = changed.top; y <= changed.bottom; ++y) {
            const size_t row = static_cast<size_t>(y) * screen_width_px + changed.left;
            std::memcpy(shown_->data() + row, picture.data() + row, width);
        }
        shown_any_ = true;
    }
    // Read once, so that both recordings get the same time, and before the count goes up, so that
    // the first picture counted is at 0.
    const uint64_t now = now_ms();
    setting_.show(picture, now);
    user_.show(picture, now);
    ++pictures_shown_;
}

CaptureNote Captures::save_picture(const CaptureFiles& files) {
    if (!shown_) {
        return {};
    }
    // The exact screen says how tall its pixels are; the enlarged picture's are square.
    const PngOptions options{.four_by_three_aspect = shape_ == CaptureShape::raw};
    const IndexedPicture picture = captured_picture(*shown_, shape_);
    if (files.picture == nullptr) {
        return save_in_folder(picture, options);
    }
    return {write_own_file(files.picture, picture, options), {}};
}

CaptureNote Captures::save_in_folder(const IndexedPicture& picture, const PngOptions& options) {
    const std::string folder = save_folder(SavedKind::picture, save_dir_, start_folder_);
    std::string why;
    std::string name;
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        // Taken at once, before another call can change errno.
        why = std::strerror(errno);
    } else {
        name = save_capture(dir_fd, program_, std::time(nullptr), picture, options, why);
        ::close(dir_fd);
    }
    // An empty name is the sign of failure, whether the folder did not open or save_capture() gave
    // up; why is filled in both cases.
    if (!name.empty()) {
        const std::string path = folder + "/" + name;
        std::fprintf(stderr, "%s: saved the picture %s\n", program_name(),
                     quoted_name(path).c_str());
        return {true, "saved " + path};
    }
    std::fprintf(stderr, "%s: the picture was not saved in %s: %s\n", program_name(),
                 quoted_name(folder).c_str(), why.c_str());
    return {false, "the picture could not be saved"};
}

CaptureNote Captures::start_recording(const CaptureFiles& files) {
    user_files_ = files;
    // Cleared before the start is tried, so that stopping after a failed start does not report an
    // earlier recording as complete.
    user_complete_ = false;
    if (files.recording == nullptr) {
        return start_in_folder();
    }
    std::string why;
    if (!user_.start(files.recording, shape_, GifRecording::Replace::existing_file, why)) {
        std::fprintf(stderr, "%s: the recording could not start: %s\n", program_name(),
                     why.c_str());
        return {};
    }
    // The recording opens with what is on the screen now instead of waiting for the next change.
    // Headless, shown_any_ stays false after opened(), so shown_ is not touched.
    if (shown_any_) {
        user_.show(*shown_, now_ms());
    }
    return {true, {}};
}

CaptureNote Captures::start_in_folder() {
    const std::string folder = save_folder(SavedKind::recording, save_dir_, start_folder_);
    const std::time_t now = std::time(nullptr);
    std::tm local_time{};
    localtime_r(&now, &local_time);
    std::string why;
    for (int attempt = 1; attempt <= most_captures_per_second; ++attempt) {
        const std::string name = capture_name(program_, local_time, attempt, ".gif");
        int error = 0;
        // No look beforehand as for pictures: with Replace::never the file is created exclusively,
        // so a taken name fails with EEXIST and the next one is tried.
        if (user_.start(folder + "/" + name, shape_, GifRecording::Replace::never, why, &error)) {
            if (shown_any_) {
                user_.show(*shown_, now_ms());
            }
            // A first frame that cannot be written has said so and stopped it.
            return {user_.active(), {}};
        }
        // An encoder or write failure after the file was created leaves error at 0, so it ends the
        // search as well.
        if (error != EEXIST) {
            why = name + ": " + why;
            break;
        }
        // Replaces the reason of this one attempt, so that it is the right one if the loop runs
        // out.
        why = "there are already " + std::to_string(most_captures_per_second) +
              " recordings for this second";
    }
    std::fprintf(stderr, "%s: the recording did not start in %s: %s\n", program_name(),
                 quoted_name(folder).c_str(), why.c_str());
    return {false, "the recording could not start"};
}

CaptureNote Captures::stop_recording() {
    // Stopping again repeats the first answer; a recording that ended by itself never set
    // user_complete_, so it reports not done.
    if (!user_.active()) {
        return {user_complete_, {}};
    }
    user_.stop(now_ms());
    // Asked after stop(), which writes the last frame's delay and can still fail there. Without a
    // frame no file is left, so that is not complete either.
    user_complete_ = !user_.failed() && user_.frames() > 0;
    if (user_files_.recording != nullptr) {
        return {user_complete_, {}};
    }
    if (user_.failed()) {
        return {false, "the recording stopped early"};  // its own message said why
    }
    std::fprintf(stderr, "%s: saved the recording %s\n", program_name(),
                 quoted_name(user_.path()).c_str());
    return {true, "saved " + user_.path()};
}

}  // namespace wirebox
