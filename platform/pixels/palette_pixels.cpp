#include "pixels/palette_pixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <tmmintrin.h>
#define WIREBOX_HAVE_SSSE3_PATH 1
#endif

namespace wirebox {
namespace {

#ifdef WIREBOX_HAVE_SSSE3_PATH
// Asked here, when a picture is first converted, rather than through the compiler's CPU model,
// whose constructor asks the processor at every start, headless ones too (slow in a VM, where
// cpuid traps).
bool has_ssse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}
#endif

template <size_t bytes>
void convert_plain(const Page& page, const std::array<PixelBytes, 16>& colours, uint8_t* out,
                   size_t pitch_bytes) {
    const uint8_t* in = page.data();
    for (int y = 0; y < screen_height_px; ++y, out += pitch_bytes) {
        uint8_t* to = out;
        for (int x = 0; x < screen_width_px; ++x, to += bytes) {
            std::memcpy(to, colours[shown_color(*in++)].data(), bytes);
        }
    }
}

#ifdef WIREBOX_HAVE_SSSE3_PATH
// A byte shuffle is a 16-entry table lookup: one per byte of the pixel turns 16 indices into 16
// bytes at that place, and interleaving the four gives 16 pixels. A lookup per pixel would cost
// several times the copy of the output.
__attribute__((target("ssse3"))) void convert_ssse3(const Page& page,
                                                    const std::array<PixelBytes, 16>& colours,
                                                    uint8_t* out, size_t pitch_bytes) {
    alignas(16) uint8_t place[4][16];
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) {
            place[c][i] = colours[i][c];
        }
    }
    const __m128i byte0 = _mm_load_si128(reinterpret_cast<const __m128i*>(place[0]));
    const __m128i byte1 = _mm_load_si128(reinterpret_cast<const __m128i*>(place[1]));
    const __m128i byte2 = _mm_load_si128(reinterpret_cast<const __m128i*>(place[2]));
    const __m128i byte3 = _mm_load_si128(reinterpret_cast<const __m128i*>(place[3]));
    const __m128i low_bits = _mm_set1_epi8(0x0F);
    const uint8_t* in = page.data();
    static_assert(screen_width_px % 16 == 0);
    for (int y = 0; y < screen_height_px; ++y, out += pitch_bytes) {
        for (int x = 0; x < screen_width_px; x += 16, in += 16) {
            const __m128i index =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), low_bits);
            const __m128i b0 = _mm_shuffle_epi8(byte0, index);
            const __m128i b1 = _mm_shuffle_epi8(byte1, index);
            const __m128i b2 = _mm_shuffle_epi8(byte2, index);
            const __m128i b3 = _mm_shuffle_epi8(byte3, index);
            const __m128i b01_low = _mm_unpacklo_epi8(b0, b1);
            const __m128i b01_high = _mm_unpackhi_epi8(b0, b1);
            const __m128i b23_low = _mm_unpacklo_epi8(b2, b3);
            const __m128i b23_high = _mm_unpackhi_epi8(b2, b3);
            auto* to = reinterpret_cast<__m128i*>(out + 4 * static_cast<size_t>(x));
            _mm_storeu_si128(to + 0, _mm_unpacklo_epi16(b01_low, b23_low));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(b01_low, b23_low));
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(b01_high, b23_high));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(b01_high, b23_high));
        }
    }
}
#endif

}  // namespace

void page_to_pixels(const Page& page, ChannelOrder order, uint8_t* out, size_t pitch_bytes) {
    const std::array<PixelBytes, 16> colours = palette_pixels(order);
    if (bytes_per_pixel(order) == 3) {
        convert_plain<3>(page, colours, out, pitch_bytes);
        return;
    }
#ifdef WIREBOX_HAVE_SSSE3_PATH
    static const bool ssse3 = has_ssse3();
    if (ssse3) {
        convert_ssse3(page, colours, out, pitch_bytes);
        return;
    }
#endif
    convert_plain<4>(page, colours, out, pitch_bytes);
}

}  // namespace wirebox
