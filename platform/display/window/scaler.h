// The picture brought to the window's size on the CPU, as sharp as the two-pass way on a GPU:
// the whole-number nearest enlargement and the linear fit after it, computed as one pass.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/window/layout.h"
#include "pixels/page.h"
#include "pixels/palette_pixels.h"

namespace wirebox {

// The window's pixels are SDL_PIXELFORMAT_ARGB8888 words: these bytes on the hosts we build for.
static_assert(std::endian::native == std::endian::little);
inline constexpr ChannelOrder window_channel_order = ChannelOrder::bgra;

// Where one output column (or row) takes its colour: a mix of two neighbouring source pixels.
struct SampleTap {
    uint16_t first = 0;
    uint16_t second = 0;  // first, or first + 1
    uint16_t weight = 0;  // of `second`, out of 256; 0 when the sample is `first` alone
    friend bool operator==(const SampleTap&, const SampleTap&) = default;
};

// Taps for `out_count` samples of `in_count` source pixels that were enlarged `times` with
// nearest sampling and then scaled linearly to `out_count`, sampled at pixel centres.
std::vector<SampleTap> sample_taps(int in_count, int times, int out_count);

class PictureScaler {
  public:
    // The size of the output and where the picture goes in it.
    void set_layout(PixelSize output, const PictureLayout& layout);

    // Draws the part of `picture` that `changed` covers (source pixels), as 0xAARRGGBB into
    // `out`, whose rows are `pitch_px` apart. With `whole` the letterbox is drawn too. Returns the
    // output rectangle that was written.
    PixelRect draw(const Page& picture, PixelRect changed, bool whole, uint32_t* out,
                   size_t pitch_px);

  private:
    // One source row enlarged to the output columns [from, to) of the shown rectangle.
    const uint32_t* expanded_row(const Page& picture, int row, int from, int to, int slot);

    PixelSize output_;
    PixelRect shown_;
    std::vector<SampleTap> columns_;
    std::vector<SampleTap> rows_;
    std::vector<uint32_t> expanded_[2];
    int expanded_source_[2] = {-1, -1};
};

}  // namespace wirebox
