#include "display/terminal/layout.h"

#include <algorithm>

namespace wirebox {

Layout fit_picture(const winsize& size, bool pixel_protocol, ImageLimit limit) {
    limit.width_px = std::clamp(limit.width_px, 1, max_image_width_px);
    limit.height_px = std::clamp(limit.height_px, 1, max_image_height_px);
    Layout layout;
    layout.columns = size.ws_col > 0 ? size.ws_col : 80;
    layout.rows = size.ws_row > 0 ? size.ws_row : 24;
    const bool known_px = size.ws_xpixel > 0 && size.ws_ypixel > 0;
    layout.cell_width_px =
        known_px ? std::clamp(size.ws_xpixel / layout.columns, 1, limit.width_px) : 10;
    layout.cell_height_px =
        known_px ? std::clamp(size.ws_ypixel / layout.rows, 1, limit.height_px) : 20;
    // An image that reaches the last row would scroll the screen in some terminals.
    const int below_text = layout.rows - 1 - (pixel_protocol ? 1 : 0);
    if (below_text < 1) {
        return layout;  // no room for a picture: only the text row
    }
    const long cw = layout.cell_width_px;
    const long ch = layout.cell_height_px;
    const long most_columns = std::min<long>(
        layout.columns, pixel_protocol ? std::max(1L, limit.width_px / cw) : max_symbol_columns);
    const long most_rows = std::min<long>(
        below_text, pixel_protocol ? std::max(1L, limit.height_px / ch) : max_symbol_rows);
    long width = most_columns;
    long height = (width * cw * 3 + 2 * ch) / (4 * ch);
    if (height > most_rows) {
        height = most_rows;
        width = std::min(most_columns, (height * ch * 4 + (3 * cw) / 2) / (3 * cw));
    }
    layout.width = static_cast<int>(std::max(1L, width));
    layout.height = static_cast<int>(std::max(1L, height));
    layout.left = (layout.columns - layout.width) / 2;
    layout.top = 1 + (below_text - layout.height) / 2;
    return layout;
}

}  // namespace wirebox
