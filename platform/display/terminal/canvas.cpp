/*
 * Chooses how the terminal can show the picture and appends the bytes for it to the caller's
 * string. The constructor finds the protocol and colour mode, layout_for settles on an image or
 * Braille cells, and append_picture follows the layout it is given. What was drawn last is
 * remembered so that unchanged parts can be skipped, which holds only if the caller sends every
 * byte appended.
 */
#include "display/terminal/canvas.h"

#include <algorithm>
#include <cstring>

#include "display/terminal/image_scale.h"
#include "display/terminal/inline_png.h"
#include "display/terminal/sixel.h"
#include "display/terminal/text.h"

namespace wirebox {
namespace {

// Sixel data codes six pixel rows at a time.
constexpr int sixel_band = 6;

}  // namespace

TerminalCanvas::TerminalCanvas(char** environment, PixelAspect aspect) : aspect_(aspect) {
    term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    const auto has = [this](ChafaTermSeq seq) {
        return chafa_term_info_have_seq(term_info_, seq) != FALSE;
    };
    // The order is the preference where a terminal reports several protocols. With none of them,
    // use_sixel can still switch images on later.
    if (has(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
        protocol_ = ImageProtocol::kitty;
    } else if (has(CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
        protocol_ = ImageProtocol::iterm2;
    } else if (has(CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
        protocol_ = ImageProtocol::sixel;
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
    chafa_term_info_unref(term_info_);
}

Layout TerminalCanvas::layout_for(const winsize& size) const {
    if (protocol_ != ImageProtocol::none) {
        ImageFit fit{image_limit_, aspect_, protocol_ == ImageProtocol::sixel ? sixel_band : 1};
        const Layout image = fit_picture(size, true, fit);
        // A width of zero means no image fits, and the picture falls back to Braille cells.
        if (image.width > 0) {
            return image;
        }
    }
    return fit_picture(size, false);
}

void TerminalCanvas::append_picture(std::string& out, const Layout& layout, const Page& shown,
                                    std::span<const TextRun> text, bool full) {
    // Once the picture moves or changes size, what was drawn before is no longer a basis for
    // comparison.
    full = full || layout != drawn_layout_;
    drawn_layout_ = layout;
    if (layout.image_width_px > 0) {
        // These cells are about to be replaced by an image; left empty, they make a later return
        // to Braille write every cell.
        drawn_cells_.clear();
        scale_page(shown, layout.image_width_px, layout.picture_height_px, image_);
        image_.height = layout.image_height_px;
        // Where the image is taller than the scaled picture, the rows added at the bottom are
        // colour 0.
        image_.pixels.resize(static_cast<size_t>(image_.width) * image_.height, 0);
        append_image(out, layout, full);
        return;
    }
    if (image_drawn_ && protocol_ == ImageProtocol::kitty) {
        append_kitty_clear(out);  // kitty keeps images over a cleared screen
    }
    image_drawn_ = false;
    braille_.make(layout, shown, text);
    static const std::vector<BrailleCell> nothing;
    append_changed_cells(out, layout, braille_.cells(), full ? nothing : drawn_cells_,
                         canvas_mode_);
    drawn_cells_ = braille_.cells();
}

void TerminalCanvas::append_image(std::string& out, const Layout& layout, bool full) {
    // After Braille cells, drawn_image_ is no longer what the screen shows, so the image is sent
    // whole even if its pixels are equal.
    full = full || !image_drawn_;
    if (!full && image_.pixels == drawn_image_.pixels) {
        return;
    }
    if (protocol_ == ImageProtocol::sixel) {
        int top = 0;
        int bottom = image_.height;
        if (!full) {
            const auto row_same = [&](int y) {
                const size_t at = static_cast<size_t>(y) * image_.width;
                return std::memcmp(image_.pixels.data() + at, drawn_image_.pixels.data() + at,
                                   static_cast<size_t>(image_.width)) == 0;
            };
            // Both loops stop because the early return above leaves at least one row that differs.
            // The two images have the same size here, since a changed layout forces a full draw.
            while (row_same(top)) {
                ++top;
            }
            while (row_same(bottom - 1)) {
                --bottom;
            }
            // A part of an image can start only at the top of a row of cells, and some terminals
            // (mlterm) blank the rest of a row of cells that an image ends in.
            const int cell = layout.cell_height_px;
            // With cells 20 pixels tall and changes in rows 47 to 62, top goes from 47 to 40 and
            // bottom from 63 to 80, so whole cell rows are sent, starting two rows below the
            // layout's top.
            top -= top % cell;
            bottom = std::min(image_.height, (bottom + cell - 1) / cell * cell);
        }
        append_cursor_to(out, layout.top + top / layout.cell_height_px, layout.left);
        append_sixel(out, image_, top, bottom);
    } else {
        const std::vector<uint8_t> png = indexed_png(image_);
        if (png.empty()) {
            return;  // nothing drawn: the picture before stays the one to compare with
        }
        append_cursor_to(out, layout.top, layout.left);
        if (protocol_ == ImageProtocol::kitty) {
            append_kitty_clear(out);
            append_kitty_image(out, png);
        } else {
            append_iterm2_image(out, png, image_.width, image_.height);
        }
    }
    // Done only once the output is appended; image_ gets the old buffer, which the next scaling
    // fills again.
    std::swap(drawn_image_, image_);
    image_drawn_ = true;
}

}  // namespace wirebox
