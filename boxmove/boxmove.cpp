// A wireframe box moved 3 pixels per arrow key, each picture drawn on the hidden page first.
#include "boxmove.h"

#include "common.h"

namespace {

// "Для выхода в DOS нажмите ПРОБЕЛ" (to exit to DOS press SPACE), code page 866.
const char exitmessage[] =
    "\x84\xAB\xEF \xA2\xEB\xE5\xAE\xA4\xA0 \xA2 DOS \xAD\xA0\xA6\xAC\xA8\xE2\xA5 "
    "\x8F\x90\x8E\x81\x85\x8B\r";

}  // namespace

int boxmove() {
    startgraphics("C:GFX5DRV");
    clearviewport();
    drawframe();
    BoxOutline box = {170, 100, 270, 200, 220, 70, 320, 170};
    setcolor(12);
    drawbox(box);
    int16_t page = 0;
    int16_t stepx = 0;
    int16_t stepy = 0;
    for (;;) {
        showmessage(exitmessage);
        for (;;) {
            const int key = getch();
            if (key == 0x4B) {
                stepx = -3;
                stepy = 0;
            } else if (key == 0x4D) {
                stepx = 3;
                stepy = 0;
            } else if (key == 0x48) {
                stepx = 0;
                stepy = -3;
            } else if (key == 0x50) {
                stepx = 0;
                stepy = 3;
            } else if (key == 0x20) {
                closegraph();
                return 0;
            } else {
                continue;
            }
            break;
        }
        page = static_cast<int16_t>(page == 0 ? 1 : 0);
        // 16-bit additions: past the range the coordinates wrap around.
        box.frontleft = static_cast<int16_t>(box.frontleft + stepx);
        box.frontright = static_cast<int16_t>(box.frontright + stepx);
        box.backleft = static_cast<int16_t>(box.backleft + stepx);
        box.backright = static_cast<int16_t>(box.backright + stepx);
        box.fronttop = static_cast<int16_t>(box.fronttop + stepy);
        box.frontbottom = static_cast<int16_t>(box.frontbottom + stepy);
        box.backtop = static_cast<int16_t>(box.backtop + stepy);
        box.backbottom = static_cast<int16_t>(box.backbottom + stepy);
        setactivepage(page);
        clearviewport();
        drawframe();
        setcolor(12);
        drawbox(box);
        setvisualpage(page);
    }
}
