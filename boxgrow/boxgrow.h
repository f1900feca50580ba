#pragma once

#include "common.h"

// The whole program: returns its exit status.
int boxgrow();
// One step: every x 1.5 times as far from the left edge of the drawing area, each top 1.5 times
// as high above its bottom, which stays.
void growbox(BoxOutline& box);
