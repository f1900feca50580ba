/*
 * Scales a page of palette pixels into 32-bit words with integer weights out of 256. set_layout()
 * must come first: it works out which one or two source pixels each output column and row reads.
 * draw() then finds the output samples that a changed source rectangle reaches, widens the source
 * rows they need into two kept rows, and blends those two vertically. After a new layout the
 * caller has to draw with `whole`, as the earlier output no longer matches.
 */
#include "display/window/scaler.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wirebox {
namespace {

const std::array<uint32_t, 16> window_palette = palette_words(window_channel_order);

uint32_t opaque(uint8_t stored) {
    return window_palette[shown_color(stored)];
}

// Two channels at a time: each 8-bit product stays within its 16-bit lane.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t red_blue = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
    const uint32_t alpha_green =
        ((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight;
    return (red_blue & 0x00FF00FFu) | (alpha_green & 0xFF00FF00u);
}

// The output samples [from, to) whose taps read any source pixel in [low, high).
void reaching(const std::vector<SampleTap>& taps, int low, int high, int& from, int& to) {
    // These start values are an empty range, which remains when no tap reads the span; callers
    // test for `from >= to`.
    from = static_cast<int>(taps.size());
    to = 0;
    for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
        const SampleTap& tap = taps[i];
        const bool reads = (tap.first >= low && tap.first < high) ||
                           (tap.weight != 0 && tap.second >= low && tap.second < high);
        if (reads) {
            from = std::min(from, i);
            to = i + 1;
        }
    }
}

}  // namespace

// Two pixels enlarged 2 times and fitted to 3 samples give `at` = 1, 9 and 17 with a unit of 6.
// The first and last samples fall between two copies of the same pixel and become pixel 0 and
// pixel 1 alone; the middle one has left 1 and weight 128, an even mix of both.
std::vector<SampleTap> sample_taps(int in_count, int times, int out_count) {
    std::vector<SampleTap> taps(static_cast<size_t>(std::max(0, out_count)));
    const int64_t enlarged = int64_t{in_count} * times;
    for (int i = 0; i < out_count; ++i) {
        // The centre of output sample i in enlarged pixels, less half a pixel, in units of
        // 1 / (2 * out_count): what a linear filter interpolates between.
        const int64_t at = (2 * int64_t{i} + 1) * enlarged - out_count;
        const int64_t unit = 2 * int64_t{out_count};
        // Samples before the first pixel centre take the first pixel. Without the test a negative
        // `at` would give a negative remainder and weight.
        int64_t left = at < 0 ? 0 : at / unit;
        // Rounded to the nearest 1/256, which can reach 256: a remainder of 1999 with a unit of
        // 2000 does. That case is turned into a single pixel below.
        int64_t weight = at < 0 ? 0 : ((at % unit) * 256 + unit / 2) / unit;
        // Beyond the last centre there is no right neighbour, so the last pixel stands alone.
        if (left >= enlarged - 1) {
            left = enlarged - 1;
            weight = 0;
        }
        SampleTap& tap = taps[i];
        tap.first = static_cast<uint16_t>(left / times);
        tap.second = static_cast<uint16_t>(std::min(left + 1, enlarged - 1) / times);
        // Weight 0 marks a sample that needs no mixing, which lets draw() copy whole rows.
        if (tap.second == tap.first || weight == 0) {
            tap.second = tap.first;
            tap.weight = 0;
        } else if (weight == 256) {
            tap.first = tap.second;
            tap.weight = 0;
        } else {
            tap.weight = static_cast<uint16_t>(weight);
        }
    }
    return taps;
}

void PictureScaler::set_layout(PixelSize output, const PictureLayout& layout) {
    output_ = output;
    shown_ = layout.shown;
    columns_ = sample_taps(screen_width_px, layout.scale_x, shown_.width_px);
    rows_ = sample_taps(screen_height_px, layout.scale_y, shown_.height_px);
    for (auto& row : expanded_) {
        row.assign(static_cast<size_t>(std::max(0, shown_.width_px)), 0);
    }
    // No source row has number -1, so both slots count as empty.
    expanded_source_[0] = expanded_source_[1] = -1;
}

// Fills just the columns [from, to) of the slot, so a kept row can be reused only within one draw,
// where that range is fixed. The pointer is good until the slot is filled again.
const uint32_t* PictureScaler::expanded_row(const Page& picture, int row, int from, int to,
                                            int slot) {
    const uint8_t* source = picture.data() + static_cast<size_t>(row) * screen_width_px;
    uint32_t* out = expanded_[slot].data();
    for (int x = from; x < to; ++x) {
        const SampleTap& tap = columns_[x];
        const uint32_t left = opaque(source[tap.first]);
        out[x] = tap.weight == 0 ? left : mix(left, opaque(source[tap.second]), tap.weight);
    }
    expanded_source_[slot] = row;
    return out;
}

PixelRect PictureScaler::draw(const Page& picture, PixelRect changed, bool whole, uint32_t* out,
                              size_t pitch_px) {
    // The bars are not drawn apart: the whole output gets colour 0 and the picture is then written
    // over it.
    if (whole) {
        for (int y = 0; y < output_.height_px; ++y) {
            std::fill_n(out + static_cast<size_t>(y) * pitch_px, output_.width_px,
                        window_palette[0]);
        }
        changed = {0, 0, screen_width_px, screen_height_px};
    }
    int column_from = 0, column_to = 0, row_from = 0, row_to = 0;
    reaching(columns_, changed.x_px, changed.x_px + changed.width_px, column_from, column_to);
    reaching(rows_, changed.y_px, changed.y_px + changed.height_px, row_from, row_to);
    if (column_from >= column_to || row_from >= row_to) {
        return whole ? PixelRect{0, 0, output_.width_px, output_.height_px} : PixelRect{};
    }
    // The expanded rows of the last draw may hold other pixels now.
    expanded_source_[0] = expanded_source_[1] = -1;
    const size_t span_bytes = sizeof(uint32_t) * static_cast<size_t>(column_to - column_from);
    for (int y = row_from; y < row_to; ++y) {
        const SampleTap& tap = rows_[y];
        // Rows come in order, so the two kept rows are usually the ones needed.
        const int top_slot = expanded_source_[1] == tap.first ? 1 : 0;
        // After a blend of rows 4 and 5 from slots 0 and 1, an output row that needs 5 and 6 finds
        // 5 in slot 1 and replaces 4 by 6 in slot 0.
        const uint32_t* top =
            expanded_source_[top_slot] == tap.first
                ? expanded_[top_slot].data()
                : expanded_row(picture, tap.first, column_from, column_to, top_slot);
        uint32_t* row = out + static_cast<size_t>(shown_.y_px + y) * pitch_px + shown_.x_px;
        if (tap.weight == 0) {
            std::memcpy(row + column_from, top + column_from, span_bytes);
            continue;
        }
        // The other slot, so that widening the bottom row cannot overwrite the top one.
        const int bottom_slot = 1 - top_slot;
        const uint32_t* bottom =
            expanded_source_[bottom_slot] == tap.second
                ? expanded_[bottom_slot].data()
                : expanded_row(picture, tap.second, column_from, column_to, bottom_slot);
        for (int x = column_from; x < column_to; ++x) {
            row[x] = mix(top[x], bottom[x], tap.weight);
        }
    }
    if (whole) {
        return {0, 0, output_.width_px, output_.height_px};
    }
    // The taps count from the corner of the shown rectangle, so its position is added to get
    // output coordinates.
    return {shown_.x_px + column_from, shown_.y_px + row_from, column_to - column_from,
            row_to - row_from};
}

}  // namespace wirebox
