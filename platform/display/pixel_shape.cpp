/*
 * Turns the text of the aspect setting into a pixel shape; unset or empty gives 4:3, unknown
 * nullopt.
 */
#include "display/pixel_shape.h"

#include <strings.h>

namespace wirebox {

std::optional<PixelAspect> pixel_aspect_from(const char* setting) {
    if (setting == nullptr || *setting == '\0') {
        return PixelAspect::four_by_three;
    }
    if (strcasecmp(setting, "square") == 0) {
        return PixelAspect::square;
    }
    return std::nullopt;
}

}  // namespace wirebox
