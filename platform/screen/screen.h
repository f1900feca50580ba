// The screen model: both pages, the drawing state the published operations keep, and the
// console over it. Back ends never see this; they are handed a ShownPicture.
#pragma once

#include <array>
#include <cstdint>

#include "draw/fill_patterns.h"
#include "pixels/page.h"
#include "pixels/page_pair.h"
#include "screen/console_grid.h"
#include "screen/lines_since_clear.h"
#include "screen/page_areas.h"
#include "screen/text_runs.h"

namespace wirebox {

struct Screen {
    PagePair pages{};
    std::array<LinesSinceClear, 2> lines_since_clear{};
    std::array<TextRuns, 2> text{};
    int active_page = 0;
    int visual_page = 0;
    // Screen pixel bounds of the viewport; coordinates count from its top-left corner.
    ClipRect viewport{};
    bool clip = true;
    uint8_t color = 15;
    FillStyle fill{};
    ConsoleGrid console{};

    const Page& active() const { return pages[active_page]; }
    const LinesSinceClear& active_lines_since_clear() const {
        return lines_since_clear[active_page];
    }
    const Page& visual() const { return pages[visual_page]; }
    // The text the visual page still shows.
    const std::vector<TextRun>& visual_text() { return text[visual_page].current(visual()); }
    // What drawing may touch: the viewport when clipping is on, else the whole screen.
    ClipRect drawing_clip() const { return clip ? viewport : ClipRect{}; }
};

// The visual page with the console painted over it, as colours 0-15, within `area` (and at most
// the rest of its rows' eight-pixel groups and console cells).
void compose(const Screen& screen, Page& out, const PageArea& area = PageArea::whole());

// The bounds of the pixels that differ between `a` and `b` within any of `areas`: each is looked
// at only outside the bounds found in the ones before it.
PageArea differing_area(const Page& a, const Page& b, const PageAreas& areas);

}  // namespace wirebox
