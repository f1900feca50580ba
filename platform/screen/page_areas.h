// What changed on a page as a few rectangles rather than their one bounding box: a frame redrawn
// around the picture is four thin lines, not the whole rectangle inside them.
#pragma once

#include <array>
#include <cstddef>

#include "pixels/page.h"

namespace wirebox {

class PageAreas {
  public:
    static constexpr size_t capacity = 32;

    static PageAreas whole() {
        PageAreas areas;
        areas.add(PageArea::whole());
        return areas;
    }

    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; }
    // Past the capacity an area joins the one it grows least.
    void add(const PageArea& area) {
        if (area.empty()) {
            return;
        }
        for (size_t i = 0; i < count_; ++i) {
            if (inside(area, areas_[i])) {
                return;
            }
        }
        if (count_ < capacity) {
            areas_[count_++] = area;
            return;
        }
        size_t best = 0;
        long best_growth = -1;
        for (size_t i = 0; i < count_; ++i) {
            PageArea joined = areas_[i];
            joined.add(area);
            const long growth = size(joined) - size(areas_[i]);
            if (best_growth < 0 || growth < best_growth) {
                best = i;
                best_growth = growth;
            }
        }
        areas_[best].add(area);
    }
    void add(const PageAreas& other) {
        for (const PageArea& area : other) {
            add(area);
        }
    }
    const PageArea* begin() const { return areas_.data(); }
    const PageArea* end() const { return areas_.data() + count_; }

  private:
    static bool inside(const PageArea& a, const PageArea& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    }
    static long size(const PageArea& a) {
        return static_cast<long>(a.right - a.left + 1) * (a.bottom - a.top + 1);
    }

    std::array<PageArea, capacity> areas_{};
    size_t count_ = 0;
};

}  // namespace wirebox
