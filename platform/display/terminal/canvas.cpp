#include "display/terminal/canvas.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "draw/palette_pixels.h"
#include "keys/cp866.h"

namespace wirebox {
namespace {

constexpr int dots_across = 2;
constexpr int dots_down = 4;
// Bit of each dot of a Braille cell, by row then column.
constexpr std::array<std::array<uint8_t, dots_across>, dots_down> braille_bit = {{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};
constexpr char32_t braille_blank = 0x2800;

}  // namespace

TerminalCanvas::TerminalCanvas(char** environment) {
    term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    const auto has = [this](ChafaTermSeq seq) {
        return chafa_term_info_have_seq(term_info_, seq) != FALSE;
    };
    if (has(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
        pixel_mode_ = CHAFA_PIXEL_MODE_KITTY;
    } else if (has(CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
        pixel_mode_ = CHAFA_PIXEL_MODE_ITERM2;
    } else if (has(CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
        pixel_mode_ = CHAFA_PIXEL_MODE_SIXELS;
    } else {
        pixel_mode_ = CHAFA_PIXEL_MODE_SYMBOLS;
    }
    if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
        canvas_mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
    } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) {
        canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_240;
    } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_16)) {
        canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_16;
    } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_8)) {
        canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_8;
    } else {
        canvas_mode_ = CHAFA_CANVAS_MODE_FGBG;
    }
}

TerminalCanvas::~TerminalCanvas() {
    if (canvas_ != nullptr) {
        chafa_canvas_unref(canvas_);
    }
    chafa_term_info_unref(term_info_);
}

void TerminalCanvas::use_sixel() {
    // The sixel sequences are the same in every terminal: they are borrowed from one that libchafa
    // knows to speak it.
    char name[] = "TERM=mlterm";
    char* speaker_environment[] = {name, nullptr};
    ChafaTermInfo* speaker = chafa_term_db_detect(chafa_term_db_get_default(), speaker_environment);
    chafa_term_info_supplement(term_info_, speaker);
    chafa_term_info_unref(speaker);
    if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_SIXELS) == FALSE) {
        return;
    }
    pixel_mode_ = CHAFA_PIXEL_MODE_SIXELS;
    if (canvas_ != nullptr) {
        chafa_canvas_unref(canvas_);
        canvas_ = nullptr;
    }
}

ChafaCanvas* TerminalCanvas::canvas_for(const Layout& layout) {
    if (canvas_ != nullptr && layout == canvas_layout_) {
        return canvas_;
    }
    if (canvas_ != nullptr) {
        chafa_canvas_unref(canvas_);
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, layout.width, layout.height);
    chafa_canvas_config_set_cell_geometry(config, layout.cell_width_px, layout.cell_height_px);
    chafa_canvas_config_set_pixel_mode(config, pixel_mode_);
    chafa_canvas_config_set_canvas_mode(config, canvas_mode_);
    chafa_canvas_config_set_fg_color(config, palette_rgb[15]);
    chafa_canvas_config_set_bg_color(config, palette_rgb[0]);
    // Sixteen colours need neither dithering nor the contrast boost meant for photographs.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    if (pixel_mode_ == CHAFA_PIXEL_MODE_SYMBOLS) {
        // Cells are set one by one (see fill_symbols): no colour behind a dot but black.
        chafa_canvas_config_set_fg_only_enabled(config, TRUE);
    }
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    if (pixel_mode_ == CHAFA_PIXEL_MODE_SYMBOLS) {
        // A canvas never drawn on prints blank, whatever its cells were set to.
        const uint8_t black[3] = {0, 0, 0};
        chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, black, 1, 1, 3);
    }
    canvas_layout_ = layout;
    return canvas_;
}

std::string TerminalCanvas::render(const Layout& layout, const Page& shown,
                                   std::span<const TextRun> text) {
    ChafaCanvas* canvas = canvas_for(layout);
    if (pixel_protocol()) {
        fill_image(canvas, layout, shown);
    } else {
        fill_symbols(canvas, layout, shown, text);
    }
    GString* printed = chafa_canvas_print(canvas, term_info_);
    std::string out(printed->str, printed->len);
    g_string_free(printed, TRUE);
    return out;
}

// libchafa's own choice of symbols, handed even an exact picture of the dots, loses dark dots
// beside bright ones; the dots are known, so each cell is set to its Braille character and
// libchafa writes the cells in the colours the terminal has.
void TerminalCanvas::fill_symbols(ChafaCanvas* canvas, const Layout& layout, const Page& shown,
                                  std::span<const TextRun> text) {
    without_text_ = shown;
    erase_text(without_text_, text);
    mark_fills(without_text_, fill_);
    dots_.width = layout.width * dots_across;
    dots_.height = layout.height * dots_down;
    reduce_to_dots(without_text_, fill_, dots_);
    for (int row = 0; row < layout.height; ++row) {
        for (int column = 0; column < layout.width; ++column) {
            uint8_t bits = 0;
            // Line dots outweigh any number of fill dots.
            std::array<int, 16> count{};
            for (int dy = 0; dy < dots_down; ++dy) {
                for (int dx = 0; dx < dots_across; ++dx) {
                    const uint8_t dot = dots_.at(column * dots_across + dx, row * dots_down + dy);
                    if (dot != 0) {
                        bits |= braille_bit[dy][dx];
                        count[dot & 0x0F] += (dot & DotPicture::fill_dot) ? 1 : 16;
                    }
                }
            }
            // One colour a cell: the one most of its dots have, the brighter of equals.
            uint8_t colour = 0;
            for (uint8_t c = 1; c < 16; ++c) {
                if (count[c] > count[colour] || (count[c] > 0 && count[c] == count[colour] &&
                                                 brightness(c) > brightness(colour))) {
                    colour = c;
                }
            }
            chafa_canvas_set_char_at(canvas, column, row, braille_blank + bits);
            chafa_canvas_set_colors_at(canvas, column, row, static_cast<gint>(palette_rgb[colour]),
                                       static_cast<gint>(palette_rgb[0]));
        }
    }
    for (const TextRun& run : text) {
        // The cell under the middle of the first character, the others after it.
        const int column = (run.x + glyph_px / 2) * layout.width / screen_width_px;
        const int row = (run.y + glyph_px / 2) * layout.height / screen_height_px;
        for (size_t i = 0; i < run.text.size() && column + static_cast<int>(i) < layout.width;
             ++i) {
            const int at = column + static_cast<int>(i);
            chafa_canvas_set_char_at(canvas, at, row,
                                     cp866_to_unicode(static_cast<uint8_t>(run.text[i])));
            chafa_canvas_set_colors_at(canvas, at, row,
                                       static_cast<gint>(palette_rgb[shown_color(run.color)]),
                                       static_cast<gint>(palette_rgb[0]));
        }
    }
}

// Enlarged here, pixel for pixel, where the image is larger than the picture: libchafa's smooth
// scaling would blur its one-pixel lines.
void TerminalCanvas::fill_image(ChafaCanvas* canvas, const Layout& layout, const Page& shown) {
    const int width = layout.width * layout.cell_width_px;
    const int height = layout.height * layout.cell_height_px;
    const bool enlarge = width >= screen_width_px && height >= screen_height_px;
    const int out_w = enlarge ? width : screen_width_px;
    const int out_h = enlarge ? height : screen_height_px;
    rgb_.resize(static_cast<size_t>(out_w) * out_h * 3);
    std::vector<int> source_x(static_cast<size_t>(out_w));
    for (int x = 0; x < out_w; ++x) {
        source_x[static_cast<size_t>(x)] =
            static_cast<int>(static_cast<long>(x) * screen_width_px / out_w);
    }
    static constexpr std::array<PixelBytes, 16> colours = palette_pixels(ChannelOrder::rgb);
    for (int y = 0; y < out_h; ++y) {
        const int sy = static_cast<int>(static_cast<long>(y) * screen_height_px / out_h);
        uint8_t* out = rgb_.data() + static_cast<size_t>(y) * out_w * 3;
        for (int x = 0; x < out_w; ++x) {
            const uint8_t colour = shown_color(pixel(shown, source_x[static_cast<size_t>(x)], sy));
            std::memcpy(out + x * 3, colours[colour].data(), 3);
        }
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb_.data(), out_w, out_h, out_w * 3);
}

}  // namespace wirebox
