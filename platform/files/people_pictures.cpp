/*
 * Renders the whole page into a new picture, copied raw or enlarged; a default PixelBox covers the
 * full screen.
 */
#include "files/people_pictures.h"

#include <strings.h>

#include <cstdlib>

#include "text/quoted_name.h"
namespace wirebox {

IndexedPicture picture_for_people(const Page& shown, CaptureShape shape) {
    IndexedPicture out;
    if (shape == CaptureShape::raw) {
        copy_raw(shown, PixelBox{}, out);
    } else {
        enlarge(shown, PixelBox{}, out);
    }
    return out;
}

}  // namespace wirebox
