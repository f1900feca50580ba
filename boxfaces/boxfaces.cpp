// A labelled wireframe box: the user says which rectangle is in front, the box is drawn without
// its hidden corner, and its three visible faces are filled.
#include "boxfaces.h"

#include <cstdint>

#include "common.h"

namespace {

// "Задайте лицевую грань    1.abcd   2.efgh  3.Выход   (1/2/3)? : " (set the front face ...
// 3.exit), code page 866; the cursor stays after it.
const char question[] =
    "\x87\xA0\xA4\xA0\xA9\xE2\xA5 \xAB\xA8\xE6\xA5\xA2\xE3\xEE \xA3\xE0\xA0\xAD\xEC    "
    "1.abcd   2.efgh  3.\x82\xEB\xE5\xAE\xA4   (1/2/3)? : ";
// "Закрашивание - любая клавиша" (filling - any key), code page 866.
const char fillingmessage[] =
    "\x87\xA0\xAA\xE0\xA0\xE8\xA8\xA2\xA0\xAD\xA8\xA5 - \xAB\xEE\xA1\xA0\xEF "
    "\xAA\xAB\xA0\xA2\xA8\xE8\xA0\r";
// "Нажмите любую клавишу" (press any key), code page 866.
const char anykeymessage[] =
    "\x8D\xA0\xA6\xAC\xA8\xE2\xA5 \xAB\xEE\xA1\xE3\xEE \xAA\xAB\xA0\xA2\xA8\xE8\xE3\r";

const BoxOutline box = {170, 100, 270, 200, 220, 70, 320, 170};

struct Corner {
    int16_t x;
    int16_t y;
};

// The corners a to h: front top-left, top-right, bottom-left, bottom-right, then the same of the
// back rectangle.
Corner corner(char label) {
    switch (label) {
        case 'a':
            return {box.frontleft, box.fronttop};
        case 'b':
            return {box.frontright, box.fronttop};
        case 'c':
            return {box.frontleft, box.frontbottom};
        case 'd':
            return {box.frontright, box.frontbottom};
        case 'e':
            return {box.backleft, box.backtop};
        case 'f':
            return {box.backright, box.backtop};
        case 'g':
            return {box.backleft, box.backbottom};
        default:
            return {box.backright, box.backbottom};  // h
    }
}

// The twelve edges in the order drawbox draws them, each from its first corner to its second.
const char edges[12][3] = {"ab", "cd", "ac", "bd", "ef", "gh", "eg", "fh", "ae", "bf", "cg", "dh"};

struct FaceFill {
    int16_t color;
    int16_t seedx;
    int16_t seedy;
};

// What one answer shows: the corner behind the box, left out with its label and its three edges,
// and the fills of the three faces that can be seen.
struct FaceView {
    char hiddencorner;
    int16_t pattern;
    FaceFill fills[3];
    int16_t labelcolor;
};

// Face abcd in front: fills abdc, bdhf, abfe.
const FaceView frontabcd = {'g', LINE_FILL, {{13, 220, 150}, {14, 280, 150}, {11, 220, 90}}, 4};
// Face efgh in front: fills cdhg, efhg, aceg.
const FaceView frontefgh = {'b', LTSLASH_FILL, {{10, 220, 180}, {14, 230, 150}, {11, 200, 90}}, 15};

// Labels a to h in order, each 10 pixels left of and above its corner, skipping `hidden`; no
// label is called 0, so 0 skips none.
void drawlabels(char hidden) {
    for (char label = 'a'; label <= 'h'; ++label) {
        if (label == hidden) {
            continue;
        }
        const Corner at = corner(label);
        const char text[2] = {label, '\0'};
        outtextxy(static_cast<int16_t>(at.x - 10), static_cast<int16_t>(at.y - 10), text);
    }
}

void clearmessage() {
    textcolor(0);
    clreol();
    textcolor(7);
}

void pausemessage(const char* text) {
    showmessage(text);
    getch();
    clearmessage();
}

void showface(const FaceView& view) {
    setactivepage(1);
    clearviewport();
    setcolor(12);
    for (const char* edge : edges) {
        if (edge[0] == view.hiddencorner || edge[1] == view.hiddencorner) {
            continue;
        }
        const Corner from = corner(edge[0]);
        const Corner to = corner(edge[1]);
        line(from.x, from.y, to.x, to.y);
    }
    setcolor(11);
    drawlabels(view.hiddencorner);
    drawframe();
    setvisualpage(1);
    pausemessage(fillingmessage);
    for (const FaceFill& fill : view.fills) {
        setfillstyle(view.pattern, fill.color);
        floodfill(fill.seedx, fill.seedy, 12);
    }
    setcolor(view.labelcolor);
    drawlabels(view.hiddencorner);
    pausemessage(anykeymessage);
}

}  // namespace

int boxfaces() {
    startgraphics("C:GFX5DRV");
    for (;;) {
        clearviewport();
        drawframe();
        setcolor(12);
        drawbox(box);
        setcolor(11);
        drawlabels(0);
        showmessage(question);
        const uint8_t answer = static_cast<uint8_t>(getch());
        showmessage("\r");
        clearmessage();
        if (answer == 49) {
            showface(frontabcd);
        }
        if (answer == 50) {
            showface(frontefgh);
        }
        if (answer == 51) {
            closegraph();
            return 0;
        }
    }
}
