#include "captures/captures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "captures/capture_files.h"
#include "captures/capture_shape.h"
#include "files/quoted_name.h"
#include "files/save_folders.h"
#include "session/program_name.h"

namespace wirebox {

std::string save_picture_with_note(const std::string& program, const std::string& start_folder,
                                   const Page& shown) {
    const std::string folder = save_folder(SavedKind::picture, start_folder);
    std::string why;
    std::string name;
    const int dir_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        why = std::strerror(errno);
    } else {
        name = save_capture(dir_fd, program, std::time(nullptr), shown, why);
        close(dir_fd);
    }
    if (!name.empty()) {
        const std::string path = folder + "/" + name;
        std::fprintf(stderr, "%s: saved the picture %s\n", program_name(),
                     quoted_name(path).c_str());
        return "saved " + path;
    }
    std::fprintf(stderr, "%s: the picture was not saved in %s: %s\n", program_name(),
                 quoted_name(folder).c_str(), why.c_str());
    return "the picture could not be saved";
}

std::string start_recording_with_note(GifRecording& recording, const std::string& program,
                                      const std::string& start_folder, const Page& shown,
                                      uint64_t now_ms) {
    const std::string folder = save_folder(SavedKind::recording, start_folder);
    const std::time_t now = std::time(nullptr);
    std::tm local_time{};
    localtime_r(&now, &local_time);
    std::string why;
    // More recordings than this in one second are a runaway key, not a user.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string name = capture_name(program, local_time, attempt, ".gif");
        int error = 0;
        if (recording.start(folder + "/" + name, capture_shape(), GifRecording::Replace::never, why,
                            &error)) {
            recording.show(shown, now_ms);
            return {};
        }
        if (error != EEXIST) {
            why = name + ": " + why;
            break;
        }
        why = "there are already 1000 recordings for this second";
    }
    std::fprintf(stderr, "%s: the recording did not start in %s: %s\n", program_name(),
                 quoted_name(folder).c_str(), why.c_str());
    return "the recording could not start";
}

std::string stop_recording_with_note(GifRecording& recording, uint64_t now_ms) {
    recording.stop(now_ms);
    if (recording.failed()) {
        return "the recording stopped early";  // its own message said why
    }
    std::fprintf(stderr, "%s: saved the recording %s\n", program_name(),
                 quoted_name(recording.path()).c_str());
    return "saved " + recording.path();
}

}  // namespace wirebox
