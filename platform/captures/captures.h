// What people keep of the screen: the picture PrintScreen or the page's Save picture saves, the
// recording WIREBOX_RECORD asks for, and the one a user starts and stops (Ctrl+PrintScreen, the
// page's Record). The session feeds it each picture it hands over; a back end only asks it to
// save or to record, and shows the note it gets back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "captures/capture_shape.h"
#include "captures/gif_recording.h"
#include "files/png_file.h"
#include "pixels/page.h"

namespace wirebox {

// What became of a user's request: whether it was done, and what to tell them for a moment;
// no words when a recording just started, which the back end shows its own way.
struct CaptureNote {
    bool done = false;
    std::string words;
};

// Where a back end's captures go. No name: the next free `<program>-YYYYMMDD-HHMMSS` name in the
// user's pictures or videos folder (files/save_folders.h), never replacing a file, and each
// outcome told on standard error with its whole path. A name: that file, replaced each time, for
// a back end that hands it on (the page downloads it), and only failures told.
struct CaptureFiles {
    const char* picture = nullptr;
    const char* recording = nullptr;
};

class Captures {
  public:
    // Milliseconds on any clock; only differences count.
    using Clock = uint64_t (*)();
    static uint64_t steady_ms();

    explicit Captures(Clock clock = steady_ms) : clock_(clock) {}
    Captures(const Captures&) = delete;
    Captures& operator=(const Captures&) = delete;

    // Called by the session.

    // WIREBOX_RECORD: records every picture from the next on into `path`, replacing an earlier
    // file once its first frame is whole; until the next picture comes, a frame says it lasts
    // `expected_frame_ms`. False with the reason in `why`.
    bool start_setting_recording(const std::string& path, CaptureShape shape,
                                 uint64_t expected_frame_ms, std::string& why);
    // Completes its file: the last picture is shown until now.
    void stop_setting_recording();
    // A screen opened for `program`, its captures in `shape`, saved in `save_dir` (empty: the
    // desktop's pictures and videos folders). With `each_picture_ms`, on a display nobody sees
    // (headless, where keys come as fast as they are read), a picture lasts that long in a
    // recording instead of as long as it was shown, and nothing asks for it.
    void opened(const std::string& program, CaptureShape shape, const std::string& save_dir,
                std::optional<uint64_t> each_picture_ms);
    // Whether a recording runs: a display that shows nothing composes pictures for it alone.
    bool records() const { return setting_.active() || user_.active(); }
    // The picture handed over now, which differs from the one before only in `changed`.
    void show(const Page& picture, const PageArea& changed);

    // Asked by a back end.

    // The picture shown now.
    CaptureNote save_picture(const CaptureFiles& files = {});
    // A recording from the picture shown now on; no words when it runs.
    CaptureNote start_recording(const CaptureFiles& files = {});
    // Done when its file is complete: stopped now, or earlier.
    CaptureNote stop_recording();
    bool recording() const { return user_.active(); }
    // Why the user's recording stopped by itself, as standard error said it.
    const std::string& recording_failure() const { return user_.failure(); }

  private:
    uint64_t now_ms() const;
    CaptureNote save_in_folder(const IndexedPicture& picture, const PngOptions& options);
    CaptureNote start_in_folder();

    Clock clock_;
    std::optional<uint64_t> each_picture_ms_;
    uint64_t pictures_shown_ = 0;
    std::string program_;
    CaptureShape shape_ = CaptureShape::enlarged;
    std::string save_dir_;
    // Named in messages when the current folder is gone by the time something is saved.
    std::string start_folder_ = ".";
    // Made only for a display someone sees: headless, nothing asks for the picture.
    std::unique_ptr<Page> shown_;
    bool shown_any_ = false;
    GifRecording setting_;
    GifRecording user_;
    CaptureFiles user_files_;
    bool user_complete_ = false;
};

}  // namespace wirebox
