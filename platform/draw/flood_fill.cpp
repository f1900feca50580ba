// This implements a non-recursive flood fill in two passes: a scanline walk marks the region in a
// mask over the clip rectangle, then the marked pixels are painted. Painting while walking would
// not do: a pattern writes colour 0 pixels that look just like the unvisited region.
#include "draw/flood_fill.h"

#include <algorithm>
#include <new>
#include <vector>

#include "pixels/palette.h"

namespace wirebox {
namespace {

// A run of region pixels on one row, whose rows above and below are still to be looked at.
struct Span {
    int16_t y;
    int16_t left;
    int16_t right;
};

class RegionWalk {
  public:
    RegionWalk(const Page& page, const ClipRect& box, uint8_t border)
        : page_(page),
          box_(box),
          width_(box.right - box.left + 1),
          border_(shown_color(border)),
          inside_(static_cast<size_t>(width_) * static_cast<size_t>(box.bottom - box.top + 1)) {
        // Spans on one row are disjoint and never touch (a pixel that stopped one span cannot join
        // a later one), so no row ever holds more than half its width in spans. The stack
        // therefore never grows past this.
        pending_.reserve(static_cast<size_t>(box.bottom - box.top + 1) *
                         static_cast<size_t>((width_ + 1) / 2));
    }

    void walk(int x, int y) {
        take_span(x, y);
        while (!pending_.empty()) {
            const Span span = pending_.back();
            pending_.pop_back();
            for (const int row : {span.y - 1, span.y + 1}) {
                if (row < box_.top || row > box_.bottom) {
                    continue;
                }
                for (int column = span.left; column <= span.right; ++column) {
                    if (open(column, row)) {
                        column = take_span(column, row);
                    }
                }
            }
        }
    }

    // The region's marks on row y, from the clip's left edge: non-zero where it lies.
    const uint8_t* marks(int y) const { return inside_.data() + index(box_.left, y); }
    // The smallest rectangle that holds the region.
    const ClipRect& bounds() const { return bounds_; }

  private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y - box_.top) * static_cast<size_t>(width_) +
               static_cast<size_t>(x - box_.left);
    }
    // Not yet in the region, and no border.
    bool open(int x, int y) const {
        return inside_[index(x, y)] == 0 && shown_color(pixel(page_, x, y)) != border_;
    }
    // Marks the whole run of open pixels through (x, y) and returns its right end.
    int take_span(int x, int y) {
        int left = x;
        while (left > box_.left && open(left - 1, y)) {
            --left;
        }
        int right = x;
        while (right < box_.right && open(right + 1, y)) {
            ++right;
        }
        bounds_.left = std::min(bounds_.left, left);
        bounds_.right = std::max(bounds_.right, right);
        bounds_.top = std::min(bounds_.top, y);
        bounds_.bottom = std::max(bounds_.bottom, y);
        std::fill_n(inside_.begin() + static_cast<std::ptrdiff_t>(index(left, y)), right - left + 1,
                    uint8_t{1});
        pending_.push_back(
            Span{static_cast<int16_t>(y), static_cast<int16_t>(left), static_cast<int16_t>(right)});
        return right;
    }

    const Page& page_;
    ClipRect box_;
    int width_;
    uint8_t border_;
    std::vector<uint8_t> inside_;
    std::vector<Span> pending_;
    ClipRect bounds_{screen_width_px, screen_height_px, -1, -1};
};

}  // namespace

bool flood_fill(Page& page, const ClipRect& clip, int x, int y, uint8_t border,
                const FillStyle& style) {
    const ClipRect box{std::max(clip.left, 0), std::max(clip.top, 0),
                       std::min(clip.right, screen_width_px - 1),
                       std::min(clip.bottom, screen_height_px - 1)};
    if (!box.contains(x, y) || shown_color(pixel(page, x, y)) == shown_color(border)) {
        return true;
    }
    try {
        RegionWalk region(page, box, border);
        region.walk(x, y);
        // Only the region's bounds are painted: a small face costs what it covers.
        const ClipRect& bounds = region.bounds();
        for (int row = bounds.top; row <= bounds.bottom; ++row) {
            const uint8_t* marks = region.marks(row);
            for (int column = bounds.left; column <= bounds.right; ++column) {
                if (marks[column - box.left] != 0) {
                    pixel(page, column, row) = pattern_color(style, column, row);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace wirebox
