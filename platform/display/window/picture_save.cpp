/*
 * Saves the page on screen as a picture, or starts and stops a GIF recording of it, and turns the
 * outcome into a line for the caller to show. On failure the line stays general, while the cause
 * and the folder go to standard error. A recording that starts returns an empty string, so there
 * is nothing to show then.
 */
#include "display/window/picture_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "display/window/capture.h"
#include "files/people_pictures.h"
#include "files/quoted_name.h"
#include "session/program_name.h"

namespace wirebox {

namespace {

// Names the folder for error messages. getcwd also fails when the path does not fit the 4096
// bytes, and `start_folder` then stands in.
std::string current_folder(const std::string& start_folder) {
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? folder : start_folder;
}

}  // namespace

std::string save_picture_with_note(const std::string& program, const std::string& start_folder,
                                   const Page& shown) {
    std::string why;
    // AT_FDCWD makes the name relative to the current folder. An empty name means failure, with
    // the cause in `why`.
    const std::string name = save_capture(AT_FDCWD, program, std::time(nullptr), shown, why);
    if (!name.empty()) {
        return "saved " + name;
    }
    std::fprintf(stderr, "%s: the picture was not saved in %s: %s\n", program_name(),
                 quoted_name(current_folder(start_folder)).c_str(), why.c_str());
    return "the picture could not be saved";
}

std::string start_recording_with_note(GifRecording& recording, const std::string& program,
                                      const std::string& start_folder, const Page& shown,
                                      uint64_t now_ms) {
    const std::time_t now = std::time(nullptr);
    std::tm local_time{};
    localtime_r(&now, &local_time);
    std::string why;
    // More recordings than this in one second are a runaway key, not a user.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        // The time was read once before the loop, so the attempts share one second and differ just
        // in their number.
        const std::string name = capture_name(program, local_time, attempt, ".gif");
        int error = 0;
        if (recording.start(name, capture_shape(), GifRecording::Replace::never, why, &error)) {
            recording.show(shown, now_ms);
            return {};
        }
        // A taken name leads to the next number; another error would meet the next name too, so it
        // ends the loop.
        if (error != EEXIST) {
            why = name + ": " + why;
            break;
        }
        why = "there are already 1000 recordings for this second";
    }
    std::fprintf(stderr, "%s: the recording did not start in %s: %s\n", program_name(),
                 quoted_name(current_folder(start_folder)).c_str(), why.c_str());
    return "the recording could not start";
}

std::string stop_recording_with_note(GifRecording& recording, uint64_t now_ms) {
    // Stopping comes before the question, so that a failure noted while stopping is reported too.
    recording.stop(now_ms);
    return recording.failed() ? "the recording stopped early" : "saved " + recording.path();
}

}  // namespace wirebox
