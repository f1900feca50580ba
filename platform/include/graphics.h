// The graphics operations the programs call, under their published names.
#pragma once

#include <cstdint>

enum graphics_drivers : int16_t { DETECT = 0, VGA = 9 };
enum graphics_modes : int16_t { VGALO = 0, VGAMED = 1, VGAHI = 2 };
enum fill_patterns : int16_t {
    EMPTY_FILL = 0,
    SOLID_FILL = 1,
    LINE_FILL = 2,
    LTSLASH_FILL = 3,
};
enum graphics_errors : int16_t {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
};

// Opens the 640 x 350, 16-colour, two-page mode on the display that WIREBOX_DISPLAY names
// (or the best one found). The driver directory is accepted as given: the driver is built in.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* pathtodriver);
int16_t graphresult();
const char* grapherrormsg(int16_t errorcode);
int16_t getmaxx();
int16_t getmaxy();
void setviewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t clip);
void clearviewport();
void setcolor(int16_t color);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void setactivepage(int16_t page);
void setvisualpage(int16_t page);
void setfillstyle(int16_t pattern, int16_t color);
void floodfill(int16_t x, int16_t y, int16_t border);
void outtextxy(int16_t x, int16_t y, const char* textstring);
void closegraph();
