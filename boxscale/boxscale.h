#pragma once

#include "common.h"

// The whole program: returns its exit status.
int boxscale();
// One step: every coordinate 1.5 times as far from the top-left corner of the drawing area.
void scalebox(BoxOutline& box);
