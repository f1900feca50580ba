// The shape of every capture (the window's PrintScreen, the page's saved picture, recordings):
// enlarged to 1400 x 1050 (draw/enlarged_picture.h), or with WIREBOX_CAPTURE=raw the exact
// 640 x 350 screen with its pixel shape recorded in the file. Numbered snapshots are always raw:
// they are the record tests compare.
#pragma once

#include "draw/enlarged_picture.h"
#include "pixels/page.h"

namespace wirebox {

enum class CaptureShape { enlarged, raw };

// The whole picture in `shape`.
IndexedPicture captured_picture(const Page& shown, CaptureShape shape);

// The size a picture has in `shape`.
inline int capture_width(CaptureShape shape) {
    return shape == CaptureShape::raw ? screen_width_px : enlarged_width_px;
}
inline int capture_height(CaptureShape shape) {
    return shape == CaptureShape::raw ? screen_height_px : enlarged_height_px;
}

}  // namespace wirebox
