#include "captures/gif_recording.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/file_io.h"
#include "pixels/palette_pixels.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

constexpr uint8_t gif_trailer = 0x3B;

// 350/480 wide to tall, as (N + 15) / 64: 47/64.
constexpr uint8_t four_by_three_aspect_byte = 32;

std::string gif_error_text(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "the GIF encoder failed";
}

uint64_t centiseconds(uint64_t ms) {
    return (ms + 5) / 10;
}

}  // namespace

int GifRecording::collect(GifFileType* gif, const uint8_t* bytes, int length) {
    auto* self = static_cast<GifRecording*>(gif->UserData);
    if (self == nullptr) {
        return length;  // the trailer of a file that has one already
    }
    self->pending_.insert(self->pending_.end(), bytes, bytes + length);
    return length;
}

bool GifRecording::open_file(const std::string& path, Replace replace, std::string& why,
                             int* error) {
    if (replace == Replace::existing_file) {
        const ReplacedFile::Opened opened = replaced_.open(path, 0644, why);
        if (opened != ReplacedFile::Opened::ok) {
            if (error != nullptr) {
                *error = opened == ReplacedFile::Opened::in_use ? EWOULDBLOCK : 0;
            }
            return false;
        }
        fd_ = replaced_.fd();
        return true;
    }
    // Not blocking, so that a FIFO of that name cannot hold the program here; only a regular
    // file is written.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int failed = errno;
        if (error != nullptr) {
            *error = failed;
        }
        why = failed == ELOOP ? "it is a symlink; it was left alone"
                              : std::string("cannot create it: ") + std::strerror(failed);
        return false;
    }
    // A run that records into this name by WIREBOX_RECORD is refused while this one writes it.
    (void)lock_without_waiting(fd);
    fd_ = fd;
    return true;
}

bool GifRecording::start(const std::string& path, CaptureShape shape, Replace replace,
                         std::string& why, int* error) {
    close_file();
    if (!open_file(path, replace, why, error)) {
        return false;
    }
    path_ = path;
    shape_ = shape;
    written_ = 0;
    pending_.clear();
    frames_ = 0;
    failed_ = false;
    failure_.clear();

    int code = 0;
    gif_ = EGifOpen(this, collect, &code);
    if (gif_ == nullptr) {
        why = "the GIF encoder did not start: " + gif_error_text(code);
        stop(0);
        return false;
    }
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = shape == CaptureShape::raw ? four_by_three_aspect_byte : 0;
    std::array<GifColorType, 16> colours{};
    const std::array<PixelBytes, 16> rgb = palette_pixels(ChannelOrder::rgb);
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = GifColorType{rgb[i][0], rgb[i][1], rgb[i][2]};
    }
    ColorMapObject* palette = GifMakeMapObject(16, colours.data());
    const bool described =
        palette != nullptr && EGifPutScreenDesc(gif_, capture_width(shape), capture_height(shape),
                                                4, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);
    if (!described) {
        why = "the GIF encoder failed: " + gif_error_text(gif_->Error);
        stop(0);
        return false;
    }
    pending_.push_back(gif_trailer);
    if (const int put = write_whole(fd_, pending_.data(), pending_.size(), 0); put != 0) {
        why = "cannot write it: " + write_error_text(put);
        stop(0);
        return false;
    }
    written_ = pending_.size() - 1;
    pending_.clear();
    return true;
}

void GifRecording::show(const Page& picture, uint64_t now_ms) {
    if (fd_ < 0) {
        return;
    }
    PixelBox box{};
    if (frames_ > 0) {
        box = changed_box(shown(), picture);
        if (box.empty()) {
            return;
        }
        if (shown_cs(now_ms) < shortest_frame_cs) {
            fold_into_frame(picture);
            return;
        }
        if (!patch_delay(now_ms)) {
            return;
        }
    } else {
        first_shown_ms_ = now_ms;
    }
    last_shown_ms_ = now_ms;
    before_shown() = shown();
    shown() = picture;
    if (put_frame(picture, box)) {
        ++frames_;
    }
}

// The frame shown now is written again with `picture`, drawn over what that frame was drawn
// over, and keeps its start.
void GifRecording::fold_into_frame(const Page& picture) {
    PixelBox box = frames_ == 1 ? PixelBox{} : changed_box(before_shown(), picture);
    if (box.empty()) {
        box = PixelBox{0, 0, 1, 1};  // back to the picture before: a frame that changes nothing
    }
    shown() = picture;
    written_ = frame_at_;
    if (put_frame(picture, box)) {
        // A shorter frame than the one it replaces leaves bytes after the trailer, which a
        // reader never reaches: the cut is tidiness, its failure harmless.
        [[maybe_unused]] const int ignored = ftruncate(fd_, static_cast<off_t>(written_ + 1));
    }
}

uint64_t GifRecording::shown_cs(uint64_t now_ms) const {
    const uint64_t since = centiseconds(last_shown_ms_ - first_shown_ms_);
    const uint64_t until = centiseconds(std::max(now_ms, last_shown_ms_) - first_shown_ms_);
    return until - since;
}

bool GifRecording::put_frame(const Page& picture, PixelBox box) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(
        std::max(centiseconds(std::min(expected_ms_, longest_frame_ms)), shortest_frame_cs));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    frame_at_ = written_ + pending_.size();
    // The introducer, the label and the length come before the flags and the delay.
    delay_at_ = frame_at_ + 4;

    if (shape_ == CaptureShape::raw) {
        copy_raw(picture, box, rows_);
    } else {
        enlarge(picture, box, rows_);
        box = enlarged_box(box);
    }
    bool encoded = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                   EGifPutImageDesc(gif_, box.left, box.top, box.width(), box.height(), false,
                                    nullptr) == GIF_OK;
    for (int y = 0; encoded && y < rows_.height; ++y) {
        encoded = EGifPutLine(gif_, rows_.pixels.data() + static_cast<size_t>(y) * rows_.width,
                              rows_.width) == GIF_OK;
    }
    if (!encoded) {
        fail(gif_error_text(gif_->Error));
        return false;
    }
    if (!flush()) {
        return false;
    }
    if (!replaced_.in_place() && replaced_.fd() >= 0 && !replaced_.put_in_place()) {
        fail(std::string("cannot put it in place: ") + std::strerror(errno));
        return false;
    }
    // Frames into a file that was deleted meanwhile would fill the disk for nobody.
    struct stat file {};
    if (fstat(fd_, &file) == 0 && file.st_nlink == 0) {
        fail("the file was removed");
        return false;
    }
    return true;
}

// The pending bytes and a trailer after them, in one write: a reader finds a whole GIF before
// and after it.
bool GifRecording::flush() {
    pending_.push_back(gif_trailer);
    const int error =
        write_whole(fd_, pending_.data(), pending_.size(), static_cast<off_t>(written_));
    if (error != 0) {
        fail(write_error_text(error));
        return false;
    }
    written_ += pending_.size() - 1;
    pending_.clear();
    return true;
}

bool GifRecording::patch_delay(uint64_t now_ms) {
    // The last frame, which no later picture can take the place of, is made long enough too.
    const uint64_t delay =
        std::clamp(shown_cs(now_ms), shortest_frame_cs, centiseconds(longest_frame_ms));
    const std::array<uint8_t, 2> little_endian{static_cast<uint8_t>(delay),
                                               static_cast<uint8_t>(delay >> 8)};
    const int error =
        write_whole(fd_, little_endian.data(), little_endian.size(), static_cast<off_t>(delay_at_));
    if (error != 0) {
        fail(write_error_text(error));
        return false;
    }
    return true;
}

void GifRecording::stop(uint64_t now_ms) {
    if (fd_ < 0) {
        return;
    }
    if (frames_ > 0) {
        patch_delay(now_ms);
        close_file();
    } else {
        // Nothing was shown: the name as it was rather than a GIF without a picture, which
        // readers refuse. A file made under its own name (never replacing) is removed.
        const bool made_under_its_name = replaced_.fd() < 0;
        close_file();
        if (made_under_its_name) {
            ::unlink(path_.c_str());
        }
    }
}

void GifRecording::close_file() {
    if (gif_ != nullptr) {
        // The trailer is in the file already; what giflib would write now is that trailer again.
        gif_->UserData = nullptr;
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
    }
    if (replaced_.fd() >= 0) {
        replaced_.close();
    } else if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
}

void GifRecording::fail(const std::string& why) {
    failed_ = true;
    failure_ = why;
    std::fprintf(stderr, "%s: the recording into %s stopped: %s\n", program_name(),
                 quoted_name(path_).c_str(), why.c_str());
    // What was written before stays a whole GIF: the trailer goes back after it and anything
    // after that is cut off.
    const uint8_t trailer = gif_trailer;
    if (write_whole(fd_, &trailer, 1, static_cast<off_t>(written_)) == 0) {
        [[maybe_unused]] const int ignored = ftruncate(fd_, static_cast<off_t>(written_ + 1));
    }
    close_file();
}

}  // namespace wirebox
