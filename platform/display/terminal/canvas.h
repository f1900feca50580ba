// The picture as the terminal's own output: an image in a pixel protocol where the terminal has
// one, else Braille cells made from the picture reduced to their dots, with the text drawn on the
// page as characters among them. libchafa tells from the environment what the terminal speaks;
// the output is written here, from the indexed page, so its colours are the palette's own.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/pixel_shape.h"
#include "display/terminal/braille.h"
#include "display/terminal/layout.h"
#include "draw/enlarged_picture.h"
#include "pixels/page.h"
#include "screen/text_runs.h"

namespace wirebox {

enum class ImageProtocol { none, sixel, kitty, iterm2 };

class TerminalCanvas {
  public:
    // `environment` as environ: libchafa tells the terminal's abilities from it.
    explicit TerminalCanvas(char** environment, PixelAspect aspect = PixelAspect::four_by_three);
    ~TerminalCanvas();
    TerminalCanvas(const TerminalCanvas&) = delete;
    TerminalCanvas& operator=(const TerminalCanvas&) = delete;

    // The terminal said it speaks sixel, though its name does not tell.
    void use_sixel() { protocol_ = ImageProtocol::sixel; }
    // The largest image the terminal said it takes.
    void limit_images(const ImageLimit& limit) { image_limit_ = limit; }

    ImageProtocol protocol() const { return protocol_; }
    ChafaCanvasMode canvas_mode() const { return canvas_mode_; }

    // Where the picture goes in a terminal of `size`: an image where one at least a band of sixel
    // tall fits, else Braille cells.
    Layout layout_for(const winsize& size) const;

    // Appends what differs from the picture appended before, at `layout` (from layout_for), or
    // the whole picture where `full`: after the screen was cleared, resized or given away.
    // `text` is shown as characters where symbols are used; an image shows the page as it is.
    void append_picture(std::string& out, const Layout& layout, const Page& shown,
                        std::span<const TextRun> text, bool full);

  private:
    void append_image(std::string& out, const Layout& layout, bool full);

    ChafaTermInfo* term_info_ = nullptr;
    ImageProtocol protocol_ = ImageProtocol::none;
    ChafaCanvasMode canvas_mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
    PixelAspect aspect_;
    ImageLimit image_limit_{};

    // What the terminal shows, to send only what changes.
    Layout drawn_layout_{};
    BrailleCells braille_;
    std::vector<BrailleCell> drawn_cells_;
    IndexedPicture image_;
    IndexedPicture drawn_image_;
    bool image_drawn_ = false;
};

}  // namespace wirebox
