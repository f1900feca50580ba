// PrintScreen in the window: the picture saved in the pictures folder (files/save_folders.h), and
// a note for the title; Ctrl+PrintScreen: a recording in the videos folder.
#pragma once

#include <string>

#include "captures/gif_recording.h"
#include "screen/page.h"

namespace wirebox {

// Saves `shown` as the next free picture file of `program`. Returns what the title should say for
// a moment, with the whole path; standard error says it too, or why nothing was saved, naming
// the folder (`start_folder` when the current one is gone).
std::string save_picture_with_note(const std::string& program, const std::string& start_folder,
                                   const Page& shown);

// Starts `recording` into the next free `<program>-YYYYMMDD-HHMMSS.gif` of the videos folder,
// with `shown` as its first picture. Empty when it runs; else what the title should say for a
// moment, the reason also on standard error.
std::string start_recording_with_note(GifRecording& recording, const std::string& program,
                                      const std::string& start_folder, const Page& shown,
                                      uint64_t now_ms);
// Completes the recording's file; what the title should say for a moment.
std::string stop_recording_with_note(GifRecording& recording, uint64_t now_ms);

}  // namespace wirebox
