/*
 * Builds window titles by putting the state of a recording, if there is one to tell, before the
 * title that program_title() gives.
 */
#include "display/window/title.h"

#include "display/program_title.h"

namespace wirebox {

std::string window_title(const std::string& program) {
    return program_title(program);
}

std::string window_title(const std::string& program, bool recording) {
    // The escapes are a filled circle and a long dash.
    return recording ? "\u25CF recording \u2014 " + window_title(program) : window_title(program);
}

std::string window_title_after_stopped_recording(const std::string& program,
                                                 const std::string& why) {
    return "recording stopped: " + why + " \u2014 " + window_title(program);
}

}  // namespace wirebox
