#include "captures/capture_shape.h"

#include <strings.h>

#include <cstdlib>

#include "files/quoted_name.h"

namespace wirebox {

std::optional<CaptureShape> capture_shape_from(const char* setting) {
    if (setting == nullptr || *setting == '\0') {
        return CaptureShape::enlarged;
    }
    if (strcasecmp(setting, "raw") == 0) {
        return CaptureShape::raw;
    }
    return std::nullopt;
}

std::string unknown_capture_setting() {
    const char* setting = std::getenv("WIREBOX_CAPTURE");
    if (capture_shape_from(setting)) {
        return {};
    }
    return "WIREBOX_CAPTURE is " + quoted_name(setting) +
           "; accepted: raw (in any case) for 640 x 350, or unset for 1400 x 1050 at 4:3";
}

CaptureShape capture_shape() {
    return capture_shape_from(std::getenv("WIREBOX_CAPTURE")).value_or(CaptureShape::enlarged);
}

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
