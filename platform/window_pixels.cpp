/*
 * Turns a page of one-byte colour indices into opaque 32-bit pixels for the window.
 * page_to_argb8888 chooses between two converters: one built on byte shuffles, for x86 processors
 * that report SSSE3, and a plain loop for the rest. Both take their colours from the same opaque
 * palette and read the page straight through, while the output moves on by its own pitch after
 * each row.
 */
#include "window_pixels.h"

#include <array>

#include "palette.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
// This follows the target architecture only; whether the processor has the instructions is asked
// at run time.
#define WIREBOX_HAVE_SSSE3_PATH 1
#endif

namespace wirebox {
namespace {

std::array<uint32_t, 16> opaque_palette() {
    std::array<uint32_t, 16> argb{};
    for (size_t i = 0; i < argb.size(); ++i) {
        // The alpha byte is forced to 255: an entry 0x0000AA comes out as 0xFF0000AA.
        argb[i] = 0xFF000000u | palette_rgb[i];
    }
    return argb;
}

void convert_plain(const Page& composed, uint32_t* out, size_t pitch_px) {
    const std::array<uint32_t, 16> argb = opaque_palette();
    const uint8_t* in = composed.data();
    for (int y = 0; y < screen_height_px; ++y, out += pitch_px) {
        for (int x = 0; x < screen_width_px; ++x) {
            out[x] = argb[shown_color(*in++)];
        }
    }
}

#ifdef WIREBOX_HAVE_SSSE3_PATH
// A byte shuffle is a 16-entry table lookup: one per colour channel turns 16 indices into 16
// bytes of that channel, and interleaving the four gives 16 pixels. A lookup per pixel would cost
// several times the copy of the output.
__attribute__((target("ssse3"))) void convert_ssse3(const Page& composed, uint32_t* out,
                                                    size_t pitch_px) {
    // _mm_load_si128 needs addresses that are multiples of 16.
    alignas(16) uint8_t channel[4][16];
    const std::array<uint32_t, 16> argb = opaque_palette();
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) {
            channel[c][i] = static_cast<uint8_t>(argb[i] >> (8 * c));  // B, G, R, A
        }
    }
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[0]));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[1]));
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[2]));
    const __m128i alpha = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[3]));
    const __m128i low_bits = _mm_set1_epi8(0x0F);
    const uint8_t* in = composed.data();
    // The inner loop takes 16 pixels a step and has no tail for a remainder.
    static_assert(screen_width_px % 16 == 0);
    for (int y = 0; y < screen_height_px; ++y, out += pitch_px) {
        for (int x = 0; x < screen_width_px; x += 16, in += 16) {
            // The shuffle gives 0 for an index byte with bit 7 set, so the high bits are masked
            // off first: 0x1C looks up entry 12.
            const __m128i index =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), low_bits);
            const __m128i b = _mm_shuffle_epi8(blue, index);
            const __m128i g = _mm_shuffle_epi8(green, index);
            const __m128i r = _mm_shuffle_epi8(red, index);
            const __m128i a = _mm_shuffle_epi8(alpha, index);
            // Pairing bytes, then 16-bit pairs, lays out B, G, R, A in memory, which a
            // little-endian uint32_t reads as 0xAARRGGBB. Each store holds four pixels, in screen
            // order.
            const __m128i bg_low = _mm_unpacklo_epi8(b, g);
            const __m128i bg_high = _mm_unpackhi_epi8(b, g);
            const __m128i ra_low = _mm_unpacklo_epi8(r, a);
            const __m128i ra_high = _mm_unpackhi_epi8(r, a);
            auto* to = reinterpret_cast<__m128i*>(out + x);
            _mm_storeu_si128(to + 0, _mm_unpacklo_epi16(bg_low, ra_low));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bg_low, ra_low));
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bg_high, ra_high));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bg_high, ra_high));
        }
    }
}
#endif

}  // namespace

void page_to_argb8888(const Page& composed, uint32_t* out, size_t pitch_px) {
#ifdef WIREBOX_HAVE_SSSE3_PATH
    // Asked on the first call and remembered.
    static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
    if (has_ssse3) {
        convert_ssse3(composed, out, pitch_px);
        return;
    }
#endif
    convert_plain(composed, out, pitch_px);
}

}  // namespace wirebox
