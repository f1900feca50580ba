/*
 * Makes an indexed picture of the whole page, copied as it is or enlarged.
 */
#include "captures/capture_shape.h"

namespace wirebox {

IndexedPicture captured_picture(const Page& shown, CaptureShape shape) {
    IndexedPicture out;
    if (shape == CaptureShape::raw) {
        copy_raw(shown, PixelBox{}, out);
    } else {
        enlarge(shown, PixelBox{}, out);
    }
    return out;
}

}  // namespace wirebox
