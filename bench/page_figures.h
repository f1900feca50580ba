// The page's figures in headless Chromium: each program's download, what a first visit transfers
// before its first picture, and the click on its button to that picture, beside a page that does
// the least for the same picture.
#pragma once

#include "figure_table.h"

namespace wirebox::bench {

Section page_section();

}  // namespace wirebox::bench
