// What every program shares: start-up, the drawing area's frame, the box outline, the message
// line.
#pragma once

#include <cstdint>

#include "console.h"
#include "graphics.h"

// A box as its front and back rectangles, in viewport pixels.
struct BoxOutline {
    int16_t frontleft;
    int16_t fronttop;
    int16_t frontright;
    int16_t frontbottom;
    int16_t backleft;
    int16_t backtop;
    int16_t backright;
    int16_t backbottom;
};

// Opens the 640 x 350 mode and the 540 x 250 drawing area, or reports the failure and ends the
// program with status 1 after a key.
void startgraphics(const char* driverdirectory);
// The border of the drawing area in colour 11; colour 11 stays current.
void drawframe();
// The twelve edges in the current colour on the active page.
void drawbox(const BoxOutline& box);
// Writes code page 866 text at the console cursor.
void showmessage(const char* text);
