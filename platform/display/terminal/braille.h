// The picture as Braille cells, two dots across and four down a cell, with the page's text as
// characters among them; written to the terminal only where a cell changed.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/terminal/layout.h"
#include "display/terminal/picture.h"
#include "pixels/page.h"
#include "screen/text_runs.h"

namespace wirebox {

struct BrailleCell {
    char32_t ch = 0x2800;
    uint8_t colour = 0;

    bool operator==(const BrailleCell&) const = default;
};

// The cells of the picture at `layout`, row after row. One colour a cell: the one most of its dots
// have, line dots before fill dots, the brighter of equals.
class BrailleCells {
  public:
    void make(const Layout& layout, const Page& shown, std::span<const TextRun> text);
    const std::vector<BrailleCell>& cells() const { return cells_; }

  private:
    std::vector<BrailleCell> cells_;
    Page without_text_{};
    std::vector<uint8_t> fill_;
    DotPicture dots_;
};

// Writes the cells of `now` that differ from `before` (all of them where `before` is empty), in
// the colours `mode` can show. A gap of one or two unchanged cells is written over rather than
// jumped, which would take more bytes.
void append_changed_cells(std::string& out, const Layout& layout,
                          const std::vector<BrailleCell>& now,
                          const std::vector<BrailleCell>& before, ChafaCanvasMode mode);

}  // namespace wirebox
