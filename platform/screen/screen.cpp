#include "screen/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wirebox {
namespace {

bool same_word(const uint8_t* a, const uint8_t* b) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

// The first place in [from, to) where the rows differ, or `to`; eight bytes at a time.
size_t first_difference(const uint8_t* a, const uint8_t* b, size_t from, size_t to) {
    size_t at = from;
    while (at + sizeof(uint64_t) <= to && same_word(a + at, b + at)) {
        at += sizeof(uint64_t);
    }
    while (at < to && a[at] == b[at]) {
        ++at;
    }
    return at;
}

// The last place in [from, to) where the rows differ, or `to` when there is none.
size_t last_difference(const uint8_t* a, const uint8_t* b, size_t from, size_t to) {
    size_t end = to;
    while (end >= from + sizeof(uint64_t) &&
           same_word(a + end - sizeof(uint64_t), b + end - sizeof(uint64_t))) {
        end -= sizeof(uint64_t);
    }
    while (end > from && a[end - 1] == b[end - 1]) {
        --end;
    }
    return end == from ? to : end - 1;
}

}  // namespace

void compose(const Screen& screen, Page& out, const PageArea& area) {
    if (area.empty()) {
        return;
    }
    // Eight pixels at a time, over the rows of the area, whole rows where it spans them. The
    // mask keeps the low four bits of each byte, as shown_color does.
    static_assert(screen_width_px % sizeof(uint64_t) == 0);
    const size_t first = static_cast<size_t>(area.left) & ~(sizeof(uint64_t) - 1);
    const size_t end = static_cast<size_t>(area.right) + 1;
    for (int y = area.top; y <= area.bottom; ++y) {
        const uint8_t* in = screen.visual().data() + static_cast<size_t>(y) * screen_width_px;
        uint8_t* shown = out.data() + static_cast<size_t>(y) * screen_width_px;
        for (size_t x = first; x < end; x += sizeof(uint64_t)) {
            uint64_t eight;
            std::memcpy(&eight, in + x, sizeof eight);
            eight &= 0x0F0F0F0F0F0F0F0Full;
            std::memcpy(shown + x, &eight, sizeof eight);
        }
    }
    overlay_console(screen.console, out, area);
}

PageArea differing_area(const Page& a, const Page& b, const PageArea& area) {
    if (area.empty()) {
        return {};
    }
    const size_t width = static_cast<size_t>(area.right - area.left + 1);
    const auto row = [&](const Page& page, int y) {
        return page.data() + static_cast<size_t>(y) * screen_width_px + area.left;
    };
    // The first row that differs and the last; the rows between them need looking at only
    // beside the box found so far, where a difference would widen it.
    size_t left = width;
    size_t right = 0;
    int top = area.top;
    for (; top <= area.bottom; ++top) {
        left = first_difference(row(a, top), row(b, top), 0, width);
        if (left < width) {
            right = last_difference(row(a, top), row(b, top), left, width);
            break;
        }
    }
    if (top > area.bottom) {
        return {};
    }
    int bottom = area.bottom;
    for (; bottom > top; --bottom) {
        const size_t first = first_difference(row(a, bottom), row(b, bottom), 0, width);
        if (first < width) {
            left = std::min(left, first);
            right = std::max(right, last_difference(row(a, bottom), row(b, bottom), first, width));
            break;
        }
    }
    for (int y = top + 1; y < bottom && (left > 0 || right + 1 < width); ++y) {
        left = first_difference(row(a, y), row(b, y), 0, left);
        const size_t last = last_difference(row(a, y), row(b, y), right + 1, width);
        if (last < width) {
            right = last;
        }
    }
    return {area.left + static_cast<int>(left), top, area.left + static_cast<int>(right), bottom};
}

PageArea differing_area(const Page& a, const Page& b, const PageAreas& areas) {
    PageArea found;
    for (const PageArea& area : areas) {
        if (found.empty()) {
            found = differing_area(a, b, area);
            continue;
        }
        // Only the parts of the area outside the box found so far can widen it.
        const int top = std::max(area.top, found.top);
        const int bottom = std::min(area.bottom, found.bottom);
        const PageArea outside[] = {
            {area.left, area.top, area.right, std::min(area.bottom, found.top - 1)},
            {area.left, std::max(area.top, found.bottom + 1), area.right, area.bottom},
            {area.left, top, std::min(area.right, found.left - 1), bottom},
            {std::max(area.left, found.right + 1), top, area.right, bottom},
        };
        PageArea wider;
        for (const PageArea& part : outside) {
            wider.add(differing_area(a, b, part));
        }
        found.add(wider);
    }
    return found;
}

}  // namespace wirebox
