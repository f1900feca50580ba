#pragma once

#include "cube.h"

// The whole program: returns its exit status.
int cuberot();
// The twelve edges at the vertices' x and y, in the current colour on the active page.
void drawcube(const CubeModel& cube);
