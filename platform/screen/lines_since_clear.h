// What a page holds inside a cleared rectangle: nothing but the lines drawn since it was cleared.
// While that is known, the next clear of the same rectangle only has to undraw those lines,
// which for a wireframe picture is a small part of the bytes a full clear writes.
#pragma once

#include <array>
#include <cstddef>

#include "pixels/page.h"

namespace wirebox {

struct DrawnLine {
    int x1, y1, x2, y2;
    ClipRect clip;
};

class LinesSinceClear {
  public:
    static constexpr size_t capacity = 64;

    // The page was cleared to colour 0 inside `rect` and nothing else has been drawn there.
    void cleared(const ClipRect& rect) {
        known_ = true;
        rect_ = rect;
        count_ = 0;
    }
    // A line drawn with `clip`. One that may reach outside the cleared rectangle, or one too
    // many, makes the contents unknown until the next full clear.
    void drew_line(const DrawnLine& line) {
        if (known_ && count_ < capacity && inside(line.clip, rect_)) {
            lines_[count_++] = line;
        } else {
            known_ = false;
        }
    }
    // Any drawing that is not a line.
    void drew_other() { known_ = false; }

    // True when clearing `rect` only needs the logged lines undrawn.
    bool undraw_suffices(const ClipRect& rect) const { return known_ && rect == rect_; }
    const DrawnLine* begin() const { return lines_.data(); }
    const DrawnLine* end() const { return lines_.data() + count_; }

  private:
    static bool inside(const ClipRect& a, const ClipRect& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    }

    bool known_ = false;
    ClipRect rect_{};
    size_t count_ = 0;
    std::array<DrawnLine, capacity> lines_{};
};

}  // namespace wirebox
