#include "screen/screen.h"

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
    PageArea found;
    if (area.empty()) {
        return found;
    }
    const size_t width = static_cast<size_t>(area.right - area.left + 1);
    for (int y = area.top; y <= area.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * screen_width_px + area.left;
        const uint8_t* in_a = a.data() + row;
        const uint8_t* in_b = b.data() + row;
        if (std::memcmp(in_a, in_b, width) == 0) {
            continue;
        }
        // Eight bytes at a time to the first and the last difference: a row that differs
        // near one end only is still scanned across.
        size_t left = 0;
        while (left + sizeof(uint64_t) <= width && same_word(in_a + left, in_b + left)) {
            left += sizeof(uint64_t);
        }
        while (in_a[left] == in_b[left]) {
            ++left;
        }
        size_t end = width;
        while (end >= left + sizeof(uint64_t) &&
               same_word(in_a + end - sizeof(uint64_t), in_b + end - sizeof(uint64_t))) {
            end -= sizeof(uint64_t);
        }
        size_t right = end - 1;
        while (in_a[right] == in_b[right]) {
            --right;
        }
        found.add({area.left + static_cast<int>(left), y, area.left + static_cast<int>(right), y});
    }
    return found;
}

}  // namespace wirebox
