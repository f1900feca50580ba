/*
 * Remembers which characters drawn on a page can still be read there. drew cuts a string into runs
 * of fully visible, non-blank characters, and remember stores each run after dropping older
 * characters beneath it. cleared and current both filter the list through keep_characters, one by
 * position and the other by comparing the page's pixels.
 */
#include "screen/text_runs.h"

#include <algorithm>

#include "pixels/font.h"

namespace wirebox {
namespace {

bool overlaps(int x, int y, const ClipRect& rect) {
    return x <= rect.right && x + glyph_px - 1 >= rect.left && y <= rect.bottom &&
           y + glyph_px - 1 >= rect.top;
}

bool inside(int x, int y, const ClipRect& rect) {
    return rect.contains(x, y) && rect.contains(x + glyph_px - 1, y + glyph_px - 1);
}

// The page shows the character as drawn: every glyph pixel in its colour, and, unless the glyph
// fills its whole box, some pixel around it in another colour so that its shape can be seen.
bool legible(const Page& page, int x, int y, uint8_t ch, uint8_t color) {
    bool fills_box = true;
    bool shape_seen = false;
    for (int gy = 0; gy < glyph_px; ++gy) {
        for (int gx = 0; gx < glyph_px; ++gx) {
            const bool same = pixel(page, x + gx, y + gy) == color;
            if (glyph_bit(ch, gx, gy)) {
                if (!same) {
                    return false;
                }
            } else {
                fills_box = false;
                shape_seen = shape_seen || !same;
            }
        }
    }
    return fills_box || shape_seen;
}

bool blank(uint8_t ch) {
    for (const uint8_t row : font8x8[ch]) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool glyph_bit(uint8_t ch, int gx, int gy) {
    return (font8x8[ch][gy] & (0x80 >> gx)) != 0;
}

// Tests each character separately and rebuilds the list, so losing one in the middle splits its
// run: with 8-pixel glyphs, "ABCDE" at x 100 without C becomes "AB" at 100 and "DE" at 124. The
// order of runs is kept, which remember relies on.
template <class Keep>
void TextRuns::keep_characters(Keep keep) {
    std::vector<TextRun> kept;
    kept.reserve(runs_.size());
    for (const TextRun& run : runs_) {
        TextRun piece{};
        for (size_t i = 0; i < run.text.size(); ++i) {
            const int x = run.x + static_cast<int>(i) * glyph_px;
            const auto ch = static_cast<uint8_t>(run.text[i]);
            if (keep(x, run.y, ch, run.color)) {
                if (piece.text.empty()) {
                    piece = TextRun{x, run.y, run.color, {}};
                }
                piece.text += run.text[i];
            } else if (!piece.text.empty()) {
                kept.push_back(std::move(piece));
                // The moved-from text has no promised content, and the next kept character needs
                // it empty to start a new piece.
                piece = TextRun{};
            }
        }
        if (!piece.text.empty()) {
            kept.push_back(std::move(piece));
        }
    }
    runs_ = std::move(kept);
}

void TextRuns::drew(const ClipRect& clip, int x, int y, std::string_view text, uint8_t color) {
    TextRun run{};
    for (size_t i = 0; i < text.size(); ++i) {
        const int cx = x + static_cast<int>(i) * glyph_px;
        // A blank draws nothing, so it hides nothing either: it ends the run.
        if (inside(cx, y, clip) && !blank(static_cast<uint8_t>(text[i]))) {
            if (run.text.empty()) {
                run = TextRun{cx, y, color, {}};
            }
            run.text += text[i];
        } else if (!run.text.empty()) {
            remember(std::move(run));
            run = TextRun{};
        }
    }
    if (!run.text.empty()) {
        remember(std::move(run));
    }
}

void TextRuns::remember(TextRun run) {
    const ClipRect box{run.x, run.y, run.x + static_cast<int>(run.text.size()) * glyph_px - 1,
                       run.y + glyph_px - 1};
    // Dropping what the new run covers keeps two runs from claiming the same spot. New runs go to
    // the back, so the front one erased at capacity is the oldest.
    cleared(box);
    if (runs_.size() >= capacity) {
        runs_.erase(runs_.begin());
    }
    runs_.push_back(std::move(run));
}

void TextRuns::cleared(const ClipRect& rect) {
    // A character that shares even one pixel with the rectangle is dropped whole.
    keep_characters([&](int x, int y, uint8_t, uint8_t) { return !overlaps(x, y, rect); });
}

const std::vector<TextRun>& TextRuns::current(const Page& page) {
    // Characters no longer legible are forgotten for good, even if the same pixels return later.
    // The reference returned is to the live list, which later calls change.
    keep_characters(
        [&](int x, int y, uint8_t ch, uint8_t color) { return legible(page, x, y, ch, color); });
    return runs_;
}

}  // namespace wirebox
