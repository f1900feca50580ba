// The picture as the terminal's own output through libchafa: an image in a pixel protocol where
// the terminal has one, else Braille cells made from the picture reduced to their dots, with the
// text drawn on the page as characters among them.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/terminal/layout.h"
#include "display/terminal/picture.h"
#include "screen/page.h"
#include "screen/text_runs.h"

namespace wirebox {

class TerminalCanvas {
  public:
    // `environment` as environ: libchafa tells the terminal's abilities from it.
    explicit TerminalCanvas(char** environment);
    ~TerminalCanvas();
    TerminalCanvas(const TerminalCanvas&) = delete;
    TerminalCanvas& operator=(const TerminalCanvas&) = delete;

    // The terminal said it speaks sixel, though its name does not tell.
    void use_sixel();
    // The largest image the terminal said it takes.
    void limit_images(const ImageLimit& limit) { image_limit_ = limit; }
    const ImageLimit& image_limit() const { return image_limit_; }

    bool pixel_protocol() const { return pixel_mode_ != CHAFA_PIXEL_MODE_SYMBOLS; }
    ChafaPixelMode pixel_mode() const { return pixel_mode_; }
    ChafaCanvasMode canvas_mode() const { return canvas_mode_; }

    // The terminal's output for `shown` (colours 0-15) at `layout`: for symbols one line per
    // row, for an image the image alone. `text` is shown as characters where symbols are used;
    // an image shows the page as it is.
    std::string render(const Layout& layout, const Page& shown, std::span<const TextRun> text);

  private:
    ChafaCanvas* canvas_for(const Layout& layout);
    void fill_symbols(ChafaCanvas* canvas, const Layout& layout, const Page& shown,
                      std::span<const TextRun> text);
    void fill_image(ChafaCanvas* canvas, const Layout& layout, const Page& shown);

    ChafaTermInfo* term_info_ = nullptr;
    ChafaPixelMode pixel_mode_ = CHAFA_PIXEL_MODE_SYMBOLS;
    ChafaCanvasMode canvas_mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
    ChafaCanvas* canvas_ = nullptr;
    Layout canvas_layout_{};
    ImageLimit image_limit_{};

    Page without_text_{};
    std::vector<uint8_t> fill_;
    DotPicture dots_;
    std::vector<uint8_t> rgb_;
};

}  // namespace wirebox
