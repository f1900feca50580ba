/*
 * Reduces a page of colour numbers to a coarser or finer grid of dots while keeping thin lines
 * visible. mark_fills finds the pixels of filled areas, and its result goes to reduce_to_dots,
 * which lets lines win over fills within a dot. Both work on the page's row-by-row pixel order, so
 * the fill map must be as long as the page. erase_text changes the page itself, so it has to run
 * before these two if characters are to stay out of the dots.
 */
#include "display/terminal/picture.h"

#include <algorithm>
#include <array>

#include "pixels/palette.h"

namespace wirebox {
namespace {

constexpr int tile = 8;

// Multiplying by 16 leaves the low four bits free for the colour number, so no two colours compare
// equal. White gives 255000 * 16 + 15 = 4080015, well within an int.
constexpr std::array<int, 16> brightness_of = [] {
    std::array<int, 16> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t rgb = palette_rgb[i];
        // Rec. 601 weights, scaled to whole numbers; ties go to the higher colour number.
        out[i] = (299 * static_cast<int>(rgb >> 16) + 587 * static_cast<int>((rgb >> 8) & 0xFF) +
                  114 * static_cast<int>(rgb & 0xFF)) *
                     16 +
                 static_cast<int>(i);
    }
    return out;
}();

// Indexes the table without a mask, so both arguments must be 0-15.
uint8_t brighter(uint8_t a, uint8_t b) {
    return brightness_of[a] >= brightness_of[b] ? a : b;
}

// Pixel bounds [first, last) of dot `index` of `count` across `size` pixels: the pixels whose
// place, scaled to the grid, falls in the dot. A grid finer than the picture has dots that no
// pixel falls in; they show the pixel under them rather than stay dark.
void share(int index, int count, int size, int& first, int& last) {
    // 640 pixels over 320 dots give dot 5 the pixels [10, 12). 350 pixels over 700 dots give dot 1
    // the empty range [1, 1), which becomes [0, 1).
    const long scaled = static_cast<long>(index) * size;
    first = static_cast<int>((scaled + count - 1) / count);
    last = static_cast<int>((scaled + size + count - 1) / count);
    if (first >= last) {
        first = static_cast<int>(scaled / count);
        last = first + 1;
    }
}

}  // namespace

int brightness(uint8_t color) {
    return brightness_of[color & 0x0F];
}

void mark_fills(const Page& shown, std::vector<uint8_t>& fill) {
    fill.assign(shown.size(), 0);
    const auto at = [&](int x, int y) { return pixel(shown, x, y); };
    bool any = false;
    for (int y = 0; y < screen_height_px; ++y) {
        // -1 stands for a neighbour off the page, here and for left and right below.
        const int up = y - tile >= 0 ? y - tile : -1;
        const int down = y + tile < screen_height_px ? y + tile : -1;
        for (int x = 0; x < screen_width_px; ++x) {
            const uint8_t c = at(x, y);
            if (c == 0) {
                continue;
            }
            const int left = x - tile >= 0 ? x - tile : -1;
            const int right = x + tile < screen_width_px ? x + tile : -1;
            bool square = false;
            // Tries the four squares that have this pixel as a corner. At (0, 0) just one is
            // possible, needing (8, 0), (0, 8) and (8, 8) in the same colour.
            for (const int sy : {up, down}) {
                if (sy < 0 || at(x, sy) != c) {
                    continue;
                }
                for (const int sx : {left, right}) {
                    square = square || (sx >= 0 && at(sx, y) == c && at(sx, sy) == c);
                }
            }
            if (square) {
                fill[static_cast<size_t>(y) * screen_width_px + x] = c;
                any = true;
            }
        }
    }
    if (!any) {
        return;  // the usual picture: lines only
    }
    // A pattern leaves gaps of background between its strokes: they are part of the fill where
    // strokes of one colour lie close on both sides, across or down.
    std::vector<uint8_t> gaps(fill.size(), 0);
    // Reads the strokes found above, not the gaps, so a filled gap cannot spread into further
    // background. Off the page counts as no stroke.
    const auto stroke = [&](int x, int y) {
        return x >= 0 && x < screen_width_px && y >= 0 && y < screen_height_px
                   ? fill[static_cast<size_t>(y) * screen_width_px + x]
                   : uint8_t{0};
    };
    // Across or down, a gap of up to 4 pixels closes whole; one of 7 gets just its middle pixel,
    // and one of 8 gets none.
    constexpr int gap = tile / 2;
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            if (at(x, y) != 0) {
                continue;
            }
            const auto nearest = [&](int dx, int dy) {
                for (int step = 1; step <= gap; ++step) {
                    if (const uint8_t c = stroke(x + dx * step, y + dy * step)) {
                        return c;
                    }
                }
                return uint8_t{0};
            };
            // Left and right are tried first; if either is missing or their colours differ, above
            // and below decide.
            uint8_t c = nearest(-1, 0);
            if (c == 0 || nearest(1, 0) != c) {
                c = nearest(0, -1);
                if (c != 0 && nearest(0, 1) != c) {
                    c = 0;
                }
            }
            gaps[static_cast<size_t>(y) * screen_width_px + x] = c;
        }
    }
    for (size_t i = 0; i < fill.size(); ++i) {
        fill[i] = fill[i] ? fill[i] : gaps[i];
    }
}

// The caller sets out.width and out.height beforehand; the dots are sized and cleared here.
void reduce_to_dots(const Page& shown, std::span<const uint8_t> fill, DotPicture& out) {
    out.dots.assign(static_cast<size_t>(out.width) * out.height, 0);
    std::vector<int> first_x(out.width), last_x(out.width);
    for (int dx = 0; dx < out.width; ++dx) {
        share(dx, out.width, screen_width_px, first_x[dx], last_x[dx]);
    }
    for (int dy = 0; dy < out.height; ++dy) {
        int y0, y1;
        share(dy, out.height, screen_height_px, y0, y1);
        for (int dx = 0; dx < out.width; ++dx) {
            uint8_t line = 0;
            uint8_t filled = 0;
            for (int y = y0; y < y1; ++y) {
                const size_t row = static_cast<size_t>(y) * screen_width_px;
                for (int x = first_x[dx]; x < last_x[dx]; ++x) {
                    // A fill pixel is kept apart from line pixels, so a single line pixel decides
                    // the dot's colour even among brighter fill. Zero means nothing found yet and
                    // is not compared.
                    if (const uint8_t f = fill[row + x]) {
                        filled = filled ? brighter(filled, f) : f;
                    } else if (const uint8_t c = shown[row + x]) {
                        line = line ? brighter(line, c) : c;
                    }
                }
            }
            // One dot in four can show fill. Colour 4 is stored there as 0x14, and as plain 4 when
            // it comes from a line.
            const bool texture = dx % 2 == 0 && dy % 2 == 0;
            out.dots[static_cast<size_t>(dy) * out.width + dx] =
                line ? line : (texture && filled ? filled | DotPicture::fill_dot : 0);
        }
    }
}

void erase_text(Page& shown, std::span<const TextRun> runs) {
    for (const TextRun& run : runs) {
        for (size_t i = 0; i < run.text.size(); ++i) {
            const int x = run.x + static_cast<int>(i) * glyph_px;
            for (int gy = 0; gy < glyph_px; ++gy) {
                for (int gx = 0; gx < glyph_px; ++gx) {
                    // Just the lit pixels of a glyph are cleared, so drawing that shows between
                    // its strokes stays on the page.
                    if (glyph_bit(static_cast<uint8_t>(run.text[i]), gx, gy)) {
                        pixel(shown, x + gx, run.y + gy) = 0;
                    }
                }
            }
        }
    }
}

}  // namespace wirebox
