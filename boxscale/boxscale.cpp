// A box outline scaled by 1.5 per key about the top-left corner of the drawing area; the nine
// pictures pile up in changing colours, and the program ends by itself after the eighth key.
#include "boxscale.h"

namespace {

// Toward zero, through a 64-bit integer whose low 16 bits are the coordinate. A conversion to an
// integer truncates whatever the rounding mode, and 16-bit coordinates times 1.5 fit in 64 bits.
int16_t truncated(long double value) {
    return static_cast<int16_t>(static_cast<int64_t>(value));
}

// Each coordinate is truncated by itself, so widths and heights grow only about 1.5 times.
int16_t scaled(int16_t coordinate) {
    return truncated(static_cast<long double>(coordinate) * 1.5f);
}

}  // namespace

void scalebox(BoxOutline& box) {
    box.frontleft = scaled(box.frontleft);
    box.frontright = scaled(box.frontright);
    box.backleft = scaled(box.backleft);
    box.backright = scaled(box.backright);
    box.fronttop = scaled(box.fronttop);
    box.frontbottom = scaled(box.frontbottom);
    box.backtop = scaled(box.backtop);
    box.backbottom = scaled(box.backbottom);
}

int boxscale() {
    startgraphics("C:GFXDRV");
    clearviewport();
    BoxOutline box = {17, 10, 27, 20, 22, 7, 32, 17};
    setcolor(12);
    drawbox(box);
    // The step counter is also the colour of the picture its step draws: 9 to 16.
    int16_t step = 8;
    while (step < 16) {
        step = static_cast<int16_t>(step + 1);
        getch();
        scalebox(box);
        setcolor(step);
        drawbox(box);
    }
    closegraph();
    return 0;
}
