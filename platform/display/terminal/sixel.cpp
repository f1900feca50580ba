/*
 * Turns rows of a sixteen-colour indexed picture into one sixel string appended to the caller's
 * text. A first pass over the pixels finds the colours in use, and a register is defined for those
 * alone. The rows then go out in bands of six: the pixels of a band are gathered into one bit mask
 * per column and colour, and the masks are written colour by colour as run lengths, with a return
 * to the left edge between colours.
 */
#include "display/terminal/sixel.h"

#include <array>
#include <cstdint>
#include <vector>

#include "pixels/palette.h"

namespace wirebox {
namespace {

constexpr int band_rows = 6;
constexpr char first_sixel = '?';

void append_number(std::string& out, int value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) {
        out += digits[--n];
    }
}

// `count` sixels of `bits`; a repeat is shorter from four on.
void append_run(std::string& out, uint8_t bits, int count) {
    // The six bits give 0 to 63, so the character lies between '?' and '~': bits 5, the first and
    // third rows, give 'D'.
    const char c = static_cast<char>(first_sixel + bits);
    if (count >= 4) {
        out += '!';
        append_number(out, count);
        out += c;
    } else {
        out.append(static_cast<size_t>(count), c);
    }
}

}  // namespace

int sixel_percent(int channel) {
    // Adding 127 rounds to the nearest percent: 85 gives 8627 / 255 = 33, and 170 gives 17127 /
    // 255 = 67.
    return (channel * 100 + 127) / 255;
}

void append_sixel(std::string& out, const IndexedPicture& image, int top, int bottom) {
    const int width = image.width;
    // P2 = 1: pixels no colour sets stay as they are; the raster attributes give square pixels
    // and the size, so that the terminal need not grow the image band by band.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, bottom - top);
    uint16_t used = 0;
    for (size_t i = static_cast<size_t>(top) * width; i < static_cast<size_t>(bottom) * width;
         ++i) {
        // Pixels must be 0 to 15: this mask has sixteen bits, and the column table below has
        // sixteen entries per column.
        used |= static_cast<uint16_t>(1u << image.pixels[i]);
    }
    for (int c = 0; c < 16; ++c) {
        if ((used >> c & 1) == 0) {
            continue;
        }
        out += '#';
        append_number(out, c);
        out += ";2";
        for (const int shift : {16, 8, 0}) {
            out += ';';
            append_number(out, sixel_percent(static_cast<int>(palette_rgb[c] >> shift & 0xFF)));
        }
    }
    std::vector<std::array<uint8_t, 16>> bits(static_cast<size_t>(width));
    for (int band = top; band < bottom; band += band_rows) {
        // A height that is no multiple of six leaves a short last band: 20 rows make bands of 6,
        // 6, 6 and 2. The bits of its lacking rows stay zero, so nothing is painted there.
        const int rows = std::min(band_rows, bottom - band);
        uint16_t present = 0;
        for (auto& column : bits) {
            column.fill(0);
        }
        for (int r = 0; r < rows; ++r) {
            const uint8_t* row = image.pixels.data() + static_cast<size_t>(band + r) * width;
            // The lowest bit is the band's top row.
            const auto bit = static_cast<uint8_t>(1u << r);
            for (int x = 0; x < width; ++x) {
                bits[static_cast<size_t>(x)][row[x]] |= bit;
                present |= static_cast<uint16_t>(1u << row[x]);
            }
        }
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            if ((present >> c & 1) == 0) {
                continue;
            }
            if (!first) {
                out += '$';  // back to the band's left edge for the next colour
            }
            first = false;
            out += '#';
            append_number(out, c);
            // Trailing empty sixels draw nothing and are left out.
            int end = width;
            while (end > 0 && bits[static_cast<size_t>(end - 1)][c] == 0) {
                --end;
            }
            for (int x = 0; x < end;) {
                const uint8_t b = bits[static_cast<size_t>(x)][c];
                int n = 1;
                while (x + n < end && bits[static_cast<size_t>(x + n)][c] == b) {
                    ++n;
                }
                append_run(out, b, n);
                x += n;
            }
        }
        if (band + band_rows < bottom) {
            out += '-';
        }
    }
    out += "\x1b\\";
}

}  // namespace wirebox
