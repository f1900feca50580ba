// A recording of what the screen shows as an animated GIF: one frame per change of the shown
// picture, the 16 colours as they are (lossless), each frame as long as its picture was shown.
//
// The file is valid after every frame, whenever the program ends or is killed: each frame is
// written at once, followed by the GIF trailer, and the next frame overwrites that trailer. A
// frame's delay is only known when the next picture comes; it is then patched in place. A frame
// holds only the rectangle that changed, enlarged as the whole picture is.
//
// Players stretch frames shorter than 2 cs to about 10 cs, so no frame is shorter: a picture
// shown for less gives its frame to the next picture, which then lasts from its start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "captures/capture_shape.h"
#include "draw/enlarged_picture.h"
#include "files/replaced_file.h"
#include "pixels/page.h"
#include "pixels/page_pair.h"

struct GifFileType;

namespace wirebox {

// A frame is held at most this long, so that a long pause does not stall a viewer.
inline constexpr uint64_t longest_frame_ms = 5000;
inline constexpr uint64_t shortest_frame_cs = 2;

class GifRecording {
  public:
    enum class Replace { existing_file, never };

    GifRecording() = default;
    GifRecording(const GifRecording&) = delete;
    GifRecording& operator=(const GifRecording&) = delete;
    // The file is whole as it stands; the last frame keeps the length it was expected to have.
    ~GifRecording() { close_file(); }

    // Creates `path` (relative to the current folder) and writes the GIF's start. An existing
    // regular file is replaced once the first frame is whole (files/replaced_file.h), or with
    // Replace::never left alone (false, errno EEXIST in `error`); a symlink or anything else is
    // never written through. A file another run records into is refused (errno EWOULDBLOCK).
    // False with the reason in `why`.
    bool start(const std::string& path, CaptureShape shape, Replace replace, std::string& why,
               int* error = nullptr);
    bool active() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Until the next picture comes, a frame says it lasts this long (a viewer of a file whose
    // program was killed shows it so); 0 until set.
    void set_expected_frame_ms(uint64_t ms) { expected_ms_ = ms; }

    // `picture` is shown from `now_ms` on (any clock, only differences count). The picture shown
    // already, again, only goes on being shown. A write that fails stops the recording, with one
    // line on standard error.
    void show(const Page& picture, uint64_t now_ms);

    // Completes the file: the last picture lasted until `now_ms`. A recording that got no
    // picture leaves the name as it was before.
    void stop(uint64_t now_ms);

    int frames() const { return frames_; }
    // A write failed since the start: the file holds the frames before it, whole.
    bool failed() const { return failed_; }
    // Why it stopped by itself, as the message said it.
    const std::string& failure() const { return failure_; }

  private:
    bool open_file(const std::string& path, Replace replace, std::string& why, int* error);
    bool put_frame(const Page& picture, PixelBox box);
    void fold_into_frame(const Page& picture);
    uint64_t shown_cs(uint64_t now_ms) const;
    bool flush();
    bool patch_delay(uint64_t now_ms);
    void fail(const std::string& why);
    void close_file();
    static int collect(GifFileType* gif, const uint8_t* bytes, int length);

    int fd_ = -1;
    // The file that Replace::existing_file writes; with Replace::never fd_ is the file itself.
    ReplacedFile replaced_;
    std::string path_;
    CaptureShape shape_ = CaptureShape::enlarged;
    GifFileType* gif_ = nullptr;
    // Bytes giflib gave that are not yet in the file, and where they go.
    std::vector<uint8_t> pending_;
    uint64_t written_ = 0;
    // Where the frame shown now starts and keeps its delay, and since when it is shown.
    uint64_t frame_at_ = 0;
    uint64_t delay_at_ = 0;
    uint64_t first_shown_ms_ = 0;
    uint64_t last_shown_ms_ = 0;
    uint64_t expected_ms_ = 0;
    int frames_ = 0;
    bool failed_ = false;
    std::string failure_;
    // [0] the picture shown now; [1] what its frame was drawn over. Memory that a run which
    // records nothing never touches.
    PagePair frame_pages_;
    Page& shown() { return frame_pages_[0]; }
    Page& before_shown() { return frame_pages_[1]; }
    IndexedPicture rows_;
};

}  // namespace wirebox
