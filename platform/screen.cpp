/*
 * Builds the displayed picture: the visual page's colours reduced to 0-15, then the console over
 * them.
 */
#include "screen.h"

#include "palette.h"

namespace wirebox {

void compose(const Screen& screen, Page& out) {
    const Page& page = screen.visual();
    for (size_t i = 0; i < page.size(); ++i) {
        out[i] = shown_color(page[i]);
    }
    overlay_console(screen.console, out);
}

}  // namespace wirebox
