/*
 * Reports success for every fill request and leaves the page unchanged.
 */
#include "flood_fill.h"

namespace wirebox {

bool flood_fill(Page&, const ClipRect&, int, int, uint8_t, const FillStyle&) { return true; }

}  // namespace wirebox
