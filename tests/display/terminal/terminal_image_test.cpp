// The images the terminal display writes, read back as a terminal would: sixel decoded pixel for
// pixel, kitty's PNG through libpng, Braille cells replayed on a small screen of cells.
#include <glib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "display/terminal/braille.h"
#include "display/terminal/canvas.h"
#include "display/terminal/image_scale.h"
#include "display/terminal/inline_png.h"
#include "display/terminal/sixel.h"
#include "draw/raster.h"
#include "pixels/palette.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

// What a sixel terminal draws: registers by number, and each pixel's register, -1 where none.
struct Decoded {
    int width = 0, height = 0;  // from the raster attributes
    // Each colour is packed as 0xRRGGBB, and only registers that the image itself defines are
    // present.
    std::map<int, uint32_t> registers;
    // Row by row at the width given to decode_sixel, which need not be the width the image
    // declares.
    std::vector<int> pixels;
    // Stays false when the image has no start or breaks off before the escape that ends it.
    bool ok = false;
};

// Leaves `at` on the first character that is no digit, so callers step over the separators
// themselves. Without a digit it returns 0 and does not move.
int number(const std::string& s, size_t& at) {
    int n = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        n = n * 10 + (s[at++] - '0');
    }
    return n;
}

// Onto `canvas` (width x height, -1 for untouched) at row `top`.
Decoded decode_sixel(const std::string& s, int width, int height, std::vector<int> canvas = {},
                     int top = 0) {
    Decoded d;
    // A canvas handed in is what the screen already shows. Sixels only set pixels, so the places
    // this image leaves out keep their old register, as on a real terminal.
    d.pixels = canvas.empty() ? std::vector<int>(static_cast<size_t>(width) * height, -1) : canvas;
    size_t at = s.find("\x1bP");
    // The parameters between the introducer and `q` are skipped; the picture data begins after the
    // `q`.
    if (at == std::string::npos || (at = s.find('q', at)) == std::string::npos) {
        return d;
    }
    ++at;
    // `band` is the first row of the current strip of six, counted from the image's own top, and
    // `colour` the register that the following sixels are drawn in.
    int x = 0, band = 0, colour = 0;
    while (at < s.size() && s[at] != '\x1b') {
        const char c = s[at];
        if (c == '"') {
            ++at;
            number(s, at);  // the pixels' shape, then the size
            ++at;
            number(s, at);
            ++at;
            d.width = number(s, at);
            ++at;
            d.height = number(s, at);
        } else if (c == '#') {
            // "#5" only selects register 5, while "#5;2;r;g;b" defines it as well. Both forms
            // leave it selected here.
            ++at;
            colour = number(s, at);
            if (at < s.size() && s[at] == ';') {
                ++at;
                number(s, at);  // 2: RGB
                int rgb[3];
                for (int& v : rgb) {
                    ++at;
                    // Sixel gives each channel in percent, and the division drops the fraction:
                    // 100 becomes 255, and 33 becomes 84.
                    v = number(s, at) * 255 / 100;
                }
                d.registers[colour] = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
            }
        } else if (c == '$') {
            // Back to the left edge of the same band, where the next colour is laid over the
            // columns already passed. A band with three colours is thus written in three passes.
            x = 0, ++at;
        } else if (c == '-') {
            x = 0, band += 6, ++at;
        } else {
            int repeat = 1;
            if (c == '!') {
                ++at;
                // "!12~" stands for twelve columns of the same sixel. Without the prefix the count
                // stays 1.
                repeat = number(s, at);
            }
            // Sixels run from '?' for no pixels to '~' for all six, with the lowest bit at the
            // top. 'A' is two above '?', so it lights only the second row of the band.
            const int bits = s[at++] - '?';
            for (int n = 0; n < repeat; ++n, ++x) {
                for (int r = 0; r < 6; ++r) {
                    const int y = top + band + r;
                    // A last band may reach below the picture: 13 rows take three bands, and only
                    // the first row of the third lies inside. Whatever falls outside must be
                    // dropped, or it would be written into another row or past the vector.
                    if ((bits >> r & 1) && x < width && y < height) {
                        d.pixels[static_cast<size_t>(y) * width + x] = colour;
                    }
                }
            }
        }
    }
    d.ok = at < s.size();
    return d;
}

// The same seed gives the same picture on each run, as the generator's sequence is fixed by the
// standard and no library distribution is used. Colours are 0 to 15.
IndexedPicture random_picture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    IndexedPicture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    // Runs of one colour, as pictures have, and single pixels between them.
    for (size_t i = 0; i < p.pixels.size();) {
        const uint8_t colour = static_cast<uint8_t>(random() % 16);
        // A run is 1 to 9 pixels long and goes on into the next row when it meets the right edge.
        // The second condition cuts the last run at the picture's end.
        for (size_t n = random() % 9 + 1; n > 0 && i < p.pixels.size(); --n) {
            p.pixels[i++] = colour;
        }
    }
    return p;
}

TEST(SixelImage, DecodesToThePictureInThePalettesOwnColours) {
    // Odd widths, heights that end in part of a band, and a part of the picture alone.
    struct Case {
        // `top` is the first row sent and `bottom` the row after the last: 13 to 31 are 18 rows,
        // three whole bands that do not begin at a multiple of six.
        int width, height, top, bottom;
    };
    for (const Case& c :
         {Case{1, 1, 0, 1}, Case{1001, 13, 0, 13}, Case{963, 48, 0, 48}, Case{37, 40, 13, 31}}) {
        const IndexedPicture picture = random_picture(c.width, c.height, 7u + c.width);
        std::string out;
        append_sixel(out, picture, c.top, c.bottom);
        // The part is decoded at its place in the full picture, so the loop below can compare both
        // by the same index.
        const Decoded d = decode_sixel(out, c.width, c.height, {}, c.top);
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        ASSERT_TRUE(d.ok) << what << ": the image is not terminated";
        EXPECT_EQ(d.width, c.width) << what;
        // The declared height is that of the part sent, not of the picture it was cut from.
        EXPECT_EQ(d.height, c.bottom - c.top) << what;
        // A part may do without some of the 16 colours, so fewer registers are accepted too.
        EXPECT_LE(d.registers.size(), 16u) << what;
        for (const auto& [index, rgb] : d.registers) {
            for (const int shift : {16, 8, 0}) {
                // Whole percents are 2.55 levels apart, so a channel can come back one off: 85
                // goes out as 33 percent and is read as 84.
                EXPECT_NEAR(
                    static_cast<int>(rgb >> shift & 0xFF),
                    static_cast<int>(palette_rgb[static_cast<size_t>(index)] >> shift & 0xFF), 1)
                    << what << ": register " << index;
            }
        }
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const size_t i = static_cast<size_t>(y) * c.width + x;
                // Rows outside the part must still be -1. This also catches a last band that sets
                // pixels below `bottom`.
                const int expected = y >= c.top && y < c.bottom ? picture.pixels[i] : -1;
                wrong += d.pixels[i] != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }
}

// A one-pixel frame and one line of each slope, as the programs draw them.
Page frame_picture() {
    // The tests below rely on these coordinates: the frame covers columns 50 to 589 and rows 50 to
    // 299 in colour 11, and at column 320 nothing else touches its top or bottom line.
    Page page{};
    const ClipRect clip{};
    for (const auto& [x1, y1, x2, y2, colour] :
         std::vector<std::array<int, 5>>{{50, 50, 589, 50, 11},
                                         {589, 50, 589, 299, 11},
                                         {589, 299, 50, 299, 11},
                                         {50, 299, 50, 50, 11},
                                         {100, 70, 500, 280, 12},
                                         {320, 60, 321, 290, 14}}) {
        draw_line(page, clip, x1, y1, x2, y2, static_cast<uint8_t>(colour));
    }
    return page;
}

TEST(ScaledPage, EveryPixelIsAWholeBlockAndShrinkingLosesNoLitPixel) {
    const Page page = frame_picture();
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{640, 350}, {963, 720}, {1390, 756}, {2560, 1920}}) {
        IndexedPicture image;
        scale_page(page, width, height, image);
        const std::string what = std::to_string(width) + " x " + std::to_string(height);
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(width) * height) << what;
        // The frame's top line: whole rows in its colour, n or n + 1 of them, and the same width
        // of rows at the bottom.
        const auto rows_of = [&](int from, int step) {
            // Walks the middle column, page column 320, from `from` in the direction of `step` and
            // stops at the first pixel of another colour. It needs the rows beside the frame's
            // line to differ from 11, as they do in this page.
            int n = 0;
            for (int y = from; image.pixels[static_cast<size_t>(y) * width + width / 2] == 11;
                 y += step) {
                ++n;
            }
            return n;
        };
        // The first image row of page row 50, and below it the last image row of page row 299. At
        // a height of 720 these are 102 and 616, so the counts go inwards from the frame's outer
        // edges.
        const int top = 50 * height / 350;
        const int bottom = 300 * height / 350 - 1;
        // At 720 rows a page row is 2.06 image rows high, so n is 2 and a line may take 2 or 3
        // rows.
        const int n = height / 350;
        EXPECT_GE(rows_of(top, 1), n) << what;
        EXPECT_LE(rows_of(top, 1), n + 1) << what;
        EXPECT_GE(rows_of(bottom, -1), n) << what;
        EXPECT_LE(rows_of(bottom, -1), n + 1) << what;
        // The comparison goes from image to page: ((x + 1) * 640 - 1) / width is the last page
        // column whose block begins at or before x. At width 963, column 0 shows page column 0,
        // columns 1 and 2 show 1, and column 3 shows 2.
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Page pixel p covers [p * width / 640, (p + 1) * width / 640).
                wrong += image.pixels[static_cast<size_t>(y) * width + x] !=
                         pixel(page, ((x + 1) * 640 - 1) / width, ((y + 1) * 350 - 1) / height);
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": nearest neighbour, nothing mixed";
    }
    // Below the page's size, as in xterm's 80 x 24: every line stays whole, in its colour.
    IndexedPicture small;
    // Here several page pixels share one image pixel, so taking just one of them could drop a
    // one-pixel line. That is why the exact formula above is not applied to this size.
    scale_page(page, 440, 330, small);
    // Columns 35 to 403 of image row 47, the frame's top line without its ends.
    for (int x = 50 * 440 / 640 + 1; x < 589 * 440 / 640; ++x) {
        EXPECT_EQ(small.pixels[static_cast<size_t>(50 * 330 / 350) * 440 + x], 11) << x;
    }
    // The line leans from page column 320 to 321, and both fall into image column 220, so one
    // column holds it from row 57 to 272. The diagonal in colour 12 crosses on the way, and 14 is
    // expected there too.
    for (int y = 60 * 330 / 350 + 1; y < 290 * 330 / 350; ++y) {
        EXPECT_EQ(small.pixels[static_cast<size_t>(y) * 440 + 320 * 440 / 640], 14) << y;
    }
}

// Undoes the base64 and the pieces of kitty's graphics commands; checks each piece's size and
// that only the last says it is the last.
std::string kitty_payload(const std::string& out, int& chunks, bool& pieces_ok) {
    std::string payload;
    chunks = 0;
    pieces_ok = true;
    bool ended = false;
    // Each command is "ESC _ G", its keys, a semicolon, the payload and "ESC \". The search goes
    // on from just after the last start, so commands are met in the order they were written.
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        const size_t semicolon = out.find(';', at);
        const size_t end = out.find("\x1b\\", at);
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        if (keys.find("m=") == std::string::npos) {
            continue;  // not a piece of the image
        }
        ++chunks;
        const std::string piece = out.substr(semicolon + 1, end - semicolon - 1);
        // m=1 announces a further piece, and a piece without it counts as the last.
        const bool more = keys.find("m=1") != std::string::npos;
        // The protocol takes at most 4096 bytes of base64 in a piece, and all but the last must be
        // a multiple of four long, so that each holds whole groups. A piece that follows the last
        // one is wrong as well.
        pieces_ok = pieces_ok && !ended && piece.size() <= 4096 && (!more || piece.size() % 4 == 0);
        ended = !more;
        payload += piece;
    }
    // With no piece at all `ended` is still false, so output without an image is reported as wrong
    // too.
    pieces_ok = pieces_ok && ended;
    gsize length = 0;
    // The pieces are one base64 text cut up, so they are joined before decoding. GLib allocates
    // the result, which must be freed with g_free, and a PNG holds zero bytes, so the string is
    // built from the length.
    guchar* bytes = g_base64_decode(payload.c_str(), &length);
    std::string decoded(reinterpret_cast<char*>(bytes), length);
    g_free(bytes);
    return decoded;
}

IndexedPicture read_indexed_png(const std::string& bytes, int& bit_depth) {
    IndexedPicture out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Source {
        const std::string* bytes;
        // How many bytes libpng has taken so far. `source` must live until the last row and is
        // reached through libpng's I/O pointer, as the callback captures nothing.
        size_t at;
    } source{&bytes, 0};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t n) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        std::copy_n(s->bytes->data() + s->at, n, data);
        s->at += n;
    });
    png_read_info(png, info);
    bit_depth = png_get_bit_depth(png, info);
    // The file packs several pixels into a byte; this has libpng spread them to one byte each, the
    // form of IndexedPicture. At four bits a row of 963 pixels is 482 bytes in the file and 963
    // here.
    png_set_packing(png);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        png_read_row(png, out.pixels.data() + static_cast<size_t>(y) * out.width, nullptr);
    }
    png_colorp palette = nullptr;
    int colours = 0;
    // The palette still belongs to libpng, so it is compared before the structures are destroyed.
    // A wrong entry fails the test that called this helper.
    png_get_PLTE(png, info, &palette, &colours);
    for (int i = 0; i < colours; ++i) {
        EXPECT_EQ(
            static_cast<uint32_t>(palette[i].red << 16 | palette[i].green << 8 | palette[i].blue),
            palette_rgb[static_cast<size_t>(i)]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

TEST(KittyImage, IsTheExactPictureAsAnIndexedPngInPiecesTheProtocolTakes) {
    // A picture at an odd width, and noise that does not compress, for many pieces.
    for (const IndexedPicture& picture :
         {random_picture(963, 37, 1), random_picture(1001, 301, 2)}) {
        std::string out;
        append_kitty_image(out, indexed_png(picture));
        // Position 0 is required: nothing may come before the image's first command.
        EXPECT_EQ(out.find("\x1b_Ga=T,f=100,q=2"), 0u) << "PNG, no replies: they would be keys";
        int chunks = 0;
        bool pieces_ok = false;
        const std::string png = kitty_payload(out, chunks, pieces_ok);
        EXPECT_TRUE(pieces_ok);
        // Base64 makes 4 characters of every 3 bytes begun, and the pieces are that length over
        // 4096, rounded up. A PNG of 4000 bytes gives 5336 characters and so 2 pieces.
        EXPECT_EQ(chunks, static_cast<int>((png.size() + 2) / 3 * 4 + 4095) / 4096);
        int bit_depth = 0;
        const IndexedPicture got = read_indexed_png(png, bit_depth);
        // Four bits are just enough for the 16 colours; eight would show the same picture from
        // more data.
        EXPECT_EQ(bit_depth, 4);
        EXPECT_EQ(got.width, picture.width);
        EXPECT_EQ(got.height, picture.height);
        EXPECT_TRUE(got.pixels == picture.pixels);
    }
}

// A page and the same page with its one-pixel line moved, as an arrow key does.
std::pair<Page, Page> before_and_after_a_key() {
    Page before = frame_picture();
    // Copied before the moving line is drawn, so `after` has no trace of its old place. The pages
    // differ only in rows 150 to 170, where the line lies three columns further right.
    Page after = before;
    draw_line(before, ClipRect{}, 200, 150, 260, 170, 13);
    draw_line(after, ClipRect{}, 203, 150, 263, 170, 13);
    return {before, after};
}

// A terminal's screen of cells: what each shows and in which colour it was written.
struct CellScreen {
    int columns, rows;
    std::vector<char32_t> chars;
    // The colour sequence's parameters as text, not interpreted: two screens match only if the
    // cells were written with the same parameters.
    std::vector<std::string> colours;

    CellScreen(int c, int r)
        : columns(c),
          rows(r),
          chars(static_cast<size_t>(c) * r, U' '),
          colours(static_cast<size_t>(c) * r) {}

    // Cells keep what earlier calls wrote, but the cursor and the colour start afresh. Output that
    // relies on a position or colour left by the output before it therefore ends in a wrong
    // screen. Only the sequences ending in H, C and m are understood.
    void play(const std::string& out) {
        int row = 0, column = 0;
        std::string colour;
        for (size_t at = 0; at < out.size();) {
            if (out[at] == '\x1b' && out[at + 1] == '[') {
                const size_t end = out.find_first_of("HCm", at + 2);
                const std::string p = out.substr(at + 2, end - at - 2);
                if (out[end] == 'H') {
                    // Terminals count from 1 and the vectors from 0: "5;12H" is row 4, column 11.
                    row = std::atoi(p.c_str()) - 1;
                    column = std::atoi(p.c_str() + p.find(';') + 1) - 1;
                } else if (out[end] == 'C') {
                    // Moves right without writing, which is how unchanged cells in a row keep
                    // their contents.
                    column += std::atoi(p.c_str());
                } else {
                    colour = p;
                }
                at = end + 1;
                continue;
            }
            const char32_t c = next_utf8(out, at);
            // A failure leaves only this function; the test that called it goes on and compares
            // the unfinished screens.
            ASSERT_TRUE(row >= 0 && row < rows && column >= 0 && column < columns);
            chars[static_cast<size_t>(row) * columns + column] = c;
            // U+2800 has no dots, so its colour cannot be seen. Clearing it keeps two screens
            // equal when they differ only in the colour of such blanks.
            colours[static_cast<size_t>(row) * columns + column] = c == 0x2800 ? "" : colour;
            ++column;
        }
    }
    bool operator==(const CellScreen&) const = default;
};

TEST(BrailleCells, OnlyTheChangedCellsAreWrittenAndTheScreenEndsTheSame) {
    const auto [before, after] = before_and_after_a_key();
    // 40 rows of 120 columns, with the pixel sizes left at 0 as by a terminal that does not tell
    // them.
    const Layout layout = fit_picture(winsize{40, 120, 0, 0}, false);
    for (const ChafaCanvasMode mode : {CHAFA_CANVAS_MODE_TRUECOLOR, CHAFA_CANVAS_MODE_INDEXED_240,
                                       CHAFA_CANVAS_MODE_INDEXED_16}) {
        BrailleCells old_cells, new_cells;
        old_cells.make(layout, before, {});
        new_cells.make(layout, after, {});
        std::string first, changes, whole;
        // An empty list of old cells means that nothing is on the screen yet, so the whole picture
        // is written. `whole` below uses the same for the second page.
        append_changed_cells(first, layout, old_cells.cells(), {}, mode);
        append_changed_cells(changes, layout, new_cells.cells(), old_cells.cells(), mode);
        append_changed_cells(whole, layout, new_cells.cells(), {}, mode);
        CellScreen updated(layout.columns, layout.rows), redrawn(layout.columns, layout.rows);
        updated.play(first);
        // Must be played after `first` on the same screen: the changes alone leave all other cells
        // blank.
        updated.play(changes);
        redrawn.play(whole);
        EXPECT_TRUE(updated == redrawn) << "mode " << mode;
        int changed = 0;
        for (size_t i = 0; i < new_cells.cells().size(); ++i) {
            changed += new_cells.cells()[i] != old_cells.cells()[i];
        }
        // With no changed cell the limit below would be 0 and the comparison of the screens would
        // prove nothing.
        ASSERT_GT(changed, 0);
        // Each changed cell is three bytes; the rest is the cursor's moves and a colour.
        EXPECT_LT(changes.size(), static_cast<size_t>(changed) * 3 * 3) << "mode " << mode;
    }
}

// The row of the image a sixel part starts at, from the cursor placed before it.
int sixel_top(const std::string& out, const Layout& layout) {
    const size_t dcs = out.find("\x1bP");
    const size_t cursor = out.rfind("\x1b[", dcs);
    // The cursor's row counts from 1 and includes the rows above the picture. With layout.top 1
    // and cells 19 pixels high, row 8 gives (8 - 1 - 1) * 19 = 114.
    return (std::atoi(out.c_str() + cursor + 2) - 1 - layout.top) * layout.cell_height_px;
}

TEST(TerminalCanvas, SixelSendsOnlyTheChangedRowsOfCellsAndKittyOnlyAChangedPicture) {
    const auto [before, after] = before_and_after_a_key();
    // 990 / 110 and 760 / 40 make cells of 9 x 19 pixels.
    const winsize size{40, 110, 990, 760};
    {
        char term[] = "TERM=xterm-256color";
        char* environment[] = {term, nullptr};
        TerminalCanvas canvas(environment);
        // Sixel is switched on by this call, whereas the kitty and iTerm2 canvases below take
        // their protocol from the environment.
        canvas.use_sixel();
        const Layout layout = canvas.layout_for(size);
        ASSERT_GT(layout.image_width_px, 0);
        const int w = layout.image_width_px, h = layout.image_height_px;
        std::string first, second, unchanged;
        canvas.append_picture(first, layout, before, {}, true);
        canvas.append_picture(second, layout, after, {}, false);
        // The canvas remembers what it wrote last, so these calls depend on their order: this one
        // repeats `after` and has nothing to send.
        canvas.append_picture(unchanged, layout, after, {}, false);
        EXPECT_EQ(unchanged, "");
        EXPECT_EQ(sixel_top(first, layout), 0);
        const Decoded shown = decode_sixel(first, w, h);
        const int top = sixel_top(second, layout);
        EXPECT_GT(top, 0) << "the rows above the line are not sent again";
        EXPECT_LT(second.size(), first.size() * 3 / 4);
        // The second image is drawn over the first one's pixels at its own row, so a changed row
        // that was not sent again would still show the old line.
        const Decoded updated = decode_sixel(second, w, h, shown.pixels, top);
        IndexedPicture expected;
        scale_page(after, w, h, expected);
        // An untouched pixel is -1, which equals no colour, so this also proves that the two
        // images together cover the whole area.
        EXPECT_TRUE(std::equal(updated.pixels.begin(), updated.pixels.end(),
                               expected.pixels.begin(), expected.pixels.end(),
                               [](int got, uint8_t want) { return got == want; }));
    }
    {
        char term[] = "TERM=xterm-kitty";
        char* environment[] = {term, nullptr};
        TerminalCanvas canvas(environment);
        ASSERT_EQ(canvas.protocol(), ImageProtocol::kitty);
        const Layout layout = canvas.layout_for(size);
        std::string first, unchanged, second;
        canvas.append_picture(first, layout, before, {}, true);
        // The repeat comes before the change here, so it is compared with the very first picture.
        canvas.append_picture(unchanged, layout, before, {}, false);
        canvas.append_picture(second, layout, after, {}, false);
        EXPECT_EQ(unchanged, "");
        EXPECT_NE(second.find("a=d"), std::string::npos) << "the old picture goes";
        int chunks = 0;
        bool pieces_ok = false;
        int bit_depth = 0;
        // Unlike sixel, kitty gets the full picture again, so the second output is decoded alone,
        // without the first.
        const IndexedPicture got =
            read_indexed_png(kitty_payload(second, chunks, pieces_ok), bit_depth);
        IndexedPicture expected;
        scale_page(after, layout.image_width_px, layout.image_height_px, expected);
        EXPECT_TRUE(got.pixels == expected.pixels);
        EXPECT_LT(second.size(), 10000u) << "a small PNG, not raw pixels";
    }
}

TEST(TerminalCanvas, Iterm2GetsThePngAtThePicturesPixelSize) {
    char term[] = "TERM=xterm-256color";
    char program[] = "TERM_PROGRAM=iTerm.app";
    char* environment[] = {term, program, nullptr};
    TerminalCanvas canvas(environment);
    // TERM is the same as in the sixel case; TERM_PROGRAM makes the difference.
    ASSERT_EQ(canvas.protocol(), ImageProtocol::iterm2);
    const Layout layout = canvas.layout_for(winsize{40, 110, 990, 760});
    std::string out;
    canvas.append_picture(out, layout, frame_picture(), {}, true);
    const std::string size = ";width=" + std::to_string(layout.image_width_px) +
                             "px;height=" + std::to_string(layout.image_height_px) + "px;";
    EXPECT_NE(out.find(size), std::string::npos) << "one image pixel to one screen pixel";
    // The header's arguments end at the colon and the base64 text at the bell. The search for the
    // colon starts at the image's header, so one in earlier output is not taken for it.
    const size_t colon = out.find(':', out.find("\x1b]1337;File="));
    const size_t bell = out.find('\a', colon);
    ASSERT_NE(bell, std::string::npos);
    gsize length = 0;
    guchar* bytes = g_base64_decode(out.substr(colon + 1, bell - colon - 1).c_str(), &length);
    const std::string png(reinterpret_cast<char*>(bytes), length);
    g_free(bytes);
    // `size` counts the PNG's bytes after decoding, not the longer base64 text.
    EXPECT_NE(out.find("size=" + std::to_string(png.size()) + ";"), std::string::npos);
    int bit_depth = 0;
    IndexedPicture expected;
    scale_page(frame_picture(), layout.image_width_px, layout.image_height_px, expected);
    EXPECT_TRUE(read_indexed_png(png, bit_depth).pixels == expected.pixels);
}

}  // namespace
}  // namespace wirebox
