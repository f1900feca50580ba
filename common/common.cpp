/*
 * Opens the graphics screen and draws the shapes the programs share. startgraphics has to run
 * first, because the frame and box are drawn in the mode and viewport it sets, with coordinates
 * counted from the viewport's corner.
 */
#include "common.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void startgraphics(const char* driverdirectory) {
    int16_t graphdriver = VGA;
    int16_t graphmode = VGAMED;
    initgraph(&graphdriver, &graphmode, driverdirectory);
    // Reading graphresult resets it, so the code is kept for the message.
    const int16_t errorcode = graphresult();
    if (errorcode != grOk) {
        std::printf("Graphics error: %s\n", grapherrormsg(errorcode));
        std::printf("Press any key to halt:");
        getch();
        std::exit(1);
    }
    // In the 640 x 350 mode the corners are 50, 50 and 589, 299, which is why drawframe's far
    // edges lie at 539 and 249. The final 1 clips drawing to this area.
    setviewport(50, 50, static_cast<int16_t>(getmaxx() - 50), static_cast<int16_t>(getmaxy() - 50),
                1);
}

void drawframe() {
    setcolor(11);
    line(0, 0, 539, 0);
    line(539, 0, 539, 249);
    line(539, 249, 0, 249);
    line(0, 249, 0, 0);
}

void drawbox(const BoxOutline& box) {
    line(box.frontleft, box.fronttop, box.frontright, box.fronttop);
    line(box.frontleft, box.frontbottom, box.frontright, box.frontbottom);
    line(box.frontleft, box.fronttop, box.frontleft, box.frontbottom);
    line(box.frontright, box.fronttop, box.frontright, box.frontbottom);
    line(box.backleft, box.backtop, box.backright, box.backtop);
    line(box.backleft, box.backbottom, box.backright, box.backbottom);
    line(box.backleft, box.backtop, box.backleft, box.backbottom);
    line(box.backright, box.backtop, box.backright, box.backbottom);
    line(box.frontleft, box.fronttop, box.backleft, box.backtop);
    line(box.frontright, box.fronttop, box.backright, box.backtop);
    line(box.frontleft, box.frontbottom, box.backleft, box.backbottom);
    line(box.frontright, box.frontbottom, box.backright, box.backbottom);
}

void showmessage(const char* text) {
    std::cout << text;
}
