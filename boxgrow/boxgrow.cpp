// A box outline enlarged by 1.5 per key on its base lines; the nine pictures pile up in changing
// colours, and the program ends by itself after the eighth key.
#include "boxgrow.h"

namespace {

// Toward zero, through a 64-bit integer whose low 16 bits are the coordinate. A conversion to an
// integer truncates whatever the rounding mode, and 16-bit coordinates times 1.5 fit in 64 bits.
int16_t truncated(long double value) {
    return static_cast<int16_t>(static_cast<int64_t>(value));
}

int16_t scaledx(int16_t x) {
    return truncated(static_cast<long double>(x) * 1.5f);
}

int16_t raisedtop(int16_t top, int16_t bottom) {
    // The height is a 16-bit difference: it wraps as such before it is scaled.
    const int16_t height = static_cast<int16_t>(bottom - top);
    return truncated(static_cast<long double>(bottom) - static_cast<long double>(height) * 1.5f);
}

}  // namespace

void growbox(BoxOutline& box) {
    box.frontleft = scaledx(box.frontleft);
    box.frontright = scaledx(box.frontright);
    box.backleft = scaledx(box.backleft);
    box.backright = scaledx(box.backright);
    box.fronttop = raisedtop(box.fronttop, box.frontbottom);
    box.backtop = raisedtop(box.backtop, box.backbottom);
}

int boxgrow() {
    startgraphics("C:GFXDRV");
    clearviewport();
    BoxOutline box = {17, 200, 27, 210, 22, 197, 32, 207};
    setcolor(12);
    drawbox(box);
    // The step counter is also the colour of the picture its step draws: 9 to 16.
    int16_t step = 8;
    while (step < 16) {
        step = static_cast<int16_t>(step + 1);
        getch();
        growbox(box);
        setcolor(step);
        drawbox(box);
    }
    closegraph();
    return 0;
}
