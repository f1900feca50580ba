// The text drawn on a page, remembered beside its pixels, so that a display made of character
// cells can show it as characters rather than as dots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pixels/page.h"

namespace wirebox {

// Characters drawn in one call, left to right in the 8 x 8 font; (x, y) is the top-left corner of
// the first one on the screen. `text` holds code page 866 bytes.
struct TextRun {
    int x = 0;
    int y = 0;
    uint8_t color = 0;
    std::string text;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

inline constexpr int glyph_px = 8;

// True where the glyph of `ch` has a pixel at (gx, gy), 0-7 each.
bool glyph_bit(uint8_t ch, int gx, int gy);

class TextRuns {
  public:
    // Text drawn with `clip`. Only characters drawn whole are remembered: one cut by the clip is
    // pixels like any drawing. Blanks split a run. Text drawn over remembered text replaces it.
    void drew(const ClipRect& clip, int x, int y, std::string_view text, uint8_t color);
    // Every character with a pixel inside `rect` is forgotten.
    void cleared(const ClipRect& rect);
    // The runs whose characters `page` still shows as drawn, the others forgotten: a character
    // goes once any of its pixels was drawn over, or a fill of its own colour hides it.
    const std::vector<TextRun>& current(const Page& page);

    // Remembering more runs than this forgets the oldest (their pixels stay).
    static constexpr size_t capacity = 512;

  private:
    // Keeps, of each run, the characters `keep` accepts, splitting runs where one is dropped.
    template <class Keep>
    void keep_characters(Keep keep);
    void remember(TextRun run);

    std::vector<TextRun> runs_;
};

}  // namespace wirebox
