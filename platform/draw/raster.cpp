#include "draw/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wirebox {
namespace {

// Rounds a / b up, for b > 0 and any sign of a.
int64_t ceil_div(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The steps i (0..n) whose offset from the start, counted in the direction `sign`, stays
// within [lo, hi] on an axis that starts at `start`.
void axis_steps(int start, int sign, int lo, int hi, int64_t& first, int64_t& last) {
    if (sign > 0) {
        first = int64_t{lo} - start;
        last = int64_t{hi} - start;
    } else {
        first = int64_t{start} - hi;
        last = int64_t{start} - lo;
    }
}

}  // namespace

// The line is defined by a closed formula over its major axis: pixel i (0..n) sits at
// major = a1 + sa*i and minor = b1 + sb*floor((2*i*m + n) / (2*n)). Clipping solves that
// formula for the visible range of i, so a clipped line keeps every pixel where the whole line
// would put it, and only the visible steps are walked.
void draw_line(Page& page, const ClipRect& clip, int x1, int y1, int x2, int y2, uint8_t color) {
    const int adx = x2 >= x1 ? x2 - x1 : x1 - x2;
    const int ady = y2 >= y1 ? y2 - y1 : y1 - y2;
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    const bool x_major = adx >= ady;

    const int a1 = x_major ? x1 : y1;
    const int b1 = x_major ? y1 : x1;
    const int sa = x_major ? sx : sy;
    const int sb = x_major ? sy : sx;
    const int64_t n = x_major ? adx : ady;
    const int64_t m = x_major ? ady : adx;
    const int a_lo = x_major ? clip.left : clip.top;
    const int a_hi = x_major ? clip.right : clip.bottom;
    const int b_lo = x_major ? clip.top : clip.left;
    const int b_hi = x_major ? clip.bottom : clip.right;
    if (a_lo > a_hi || b_lo > b_hi) {
        return;
    }

    int64_t i_first = 0;
    int64_t i_last = 0;
    axis_steps(a1, sa, a_lo, a_hi, i_first, i_last);
    i_first = std::max<int64_t>(i_first, 0);
    i_last = std::min<int64_t>(i_last, n);

    int64_t k_first = 0;
    int64_t k_last = 0;
    axis_steps(b1, sb, b_lo, b_hi, k_first, k_last);
    k_first = std::max<int64_t>(k_first, 0);
    k_last = std::min<int64_t>(k_last, m);
    if (k_first > k_last) {
        return;
    }
    if (m > 0) {
        // Smallest i with k(i) >= k_first, largest i with k(i) <= k_last.
        i_first = std::max(i_first, ceil_div(2 * n * k_first - n, 2 * m));
        i_last = std::min(i_last, ceil_div(2 * n * k_last + n, 2 * m) - 1);
    }
    if (i_first > i_last) {
        return;
    }

    if (n == 0) {
        pixel(page, x1, y1) = color;
        return;
    }
    const int64_t two_n = 2 * n;
    const int64_t num = 2 * i_first * m + n;
    const int64_t k = num / two_n;
    int64_t rest = num % two_n;
    const int a = static_cast<int>(a1 + sa * i_first);
    const int b = static_cast<int>(b1 + sb * k);
    const int64_t count = i_last - i_first + 1;
    // Walked as offsets into the page, one step along the major axis per pixel and one along the
    // minor axis whenever the error term says so.
    int64_t at = x_major ? int64_t{b} * screen_width_px + a : int64_t{a} * screen_width_px + b;
    if (m == 0 && x_major) {
        std::memset(&page[static_cast<size_t>(sa > 0 ? at : at - count + 1)], color,
                    static_cast<size_t>(count));
        return;
    }
    const int64_t major_step = x_major ? sa : int64_t{sa} * screen_width_px;
    const int64_t minor_step = x_major ? int64_t{sb} * screen_width_px : sb;
    uint8_t* const pixels = page.data();
    if (m == 0) {
        // Vertical: the frame's and the boxes' upright edges, worth a loop without an error term.
        for (int64_t left = count; left > 0; --left, at += major_step) {
            pixels[at] = color;
        }
        return;
    }
    for (int64_t left = count; left > 0; --left) {
        pixels[at] = color;
        at += major_step;
        rest += 2 * m;
        if (rest >= two_n) {
            rest -= two_n;
            at += minor_step;
        }
    }
}

void fill_rect(Page& page, const ClipRect& rect, uint8_t color) {
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, screen_width_px - 1);
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, screen_height_px - 1);
    if (left > right || top > bottom) {
        return;
    }
    const size_t width = static_cast<size_t>(right - left + 1);
    uint8_t* const first = &pixel(page, left, top);
    // Where the pixels between one row's end and the next row's start hold the colour already,
    // as the margins around a viewport usually do, one memset over the whole span changes the
    // same pixels and is several times faster than one memset per row.
    const size_t gap = screen_width_px - width;
    uint8_t differs = 0;
    for (int y = top; y < bottom && gap > 0; ++y) {
        const uint8_t* between = &pixel(page, right + 1, y);
        for (size_t i = 0; i < gap; ++i) {
            differs |= static_cast<uint8_t>(between[i] ^ color);
        }
    }
    if (differs == 0) {
        std::memset(first, color, static_cast<size_t>(bottom - top) * screen_width_px + width);
        return;
    }
    for (int y = top; y <= bottom; ++y) {
        std::memset(&pixel(page, left, y), color, width);
    }
}

}  // namespace wirebox
