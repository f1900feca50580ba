// Pictures for people (the window's PrintScreen, the page's saved picture, recordings): the 4:3
// enlargement, or with WIREBOX_CAPTURE=raw the exact 640 x 350 screen with its pixel shape
// recorded in the file. Numbered snapshots are always raw: they are the record tests compare.
#pragma once

#include "draw/four_by_three.h"
#include "pixels/page.h"

namespace wirebox {

enum class CaptureShape { four_by_three, raw };

// The whole picture in `shape`.
IndexedPicture picture_for_people(const Page& shown, CaptureShape shape);

// The size a picture has in `shape`.
inline int people_width(CaptureShape shape) {
    return shape == CaptureShape::raw ? screen_width_px : enlarged_width_px;
}
inline int people_height(CaptureShape shape) {
    return shape == CaptureShape::raw ? screen_height_px : enlarged_height_px;
}

}  // namespace wirebox
