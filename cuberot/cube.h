// The cube of the rotation program: eight vertices in homogeneous coordinates, their centre, one
// rotation step about an axis through the centre and a move in the plane of the screen. Only the
// 16-bit integers are state; no fraction survives a step.
#pragma once

#include <cstdint>

struct CubeVertex {
    int16_t x;  // viewport pixels, to the right
    int16_t y;  // viewport pixels, downward
    int16_t z;  // depth: turned with the others, never drawn
    int16_t w;  // 1 throughout; it multiplies the translation terms of a step
};

struct CubeModel {
    CubeVertex vertices[8];
};

struct CubeCenter {
    int16_t x;
    int16_t y;
    int16_t z;
};

enum class CubeAxis { x, y, z };

// An axis-aligned cube with edges of 100 pixels; its faces z = 150 and z = 50 coincide on the
// screen.
inline constexpr CubeModel startingcube = {{
    {170, 100, 150, 1},
    {270, 100, 150, 1},
    {170, 200, 150, 1},
    {270, 200, 150, 1},
    {170, 100, 50, 1},
    {270, 100, 50, 1},
    {170, 200, 50, 1},
    {270, 200, 50, 1},
}};

// Each coordinate's eight values summed in 16 bits and divided by 8 toward zero.
CubeCenter cubecenter(const CubeModel& cube);
// Turns every vertex by +0.1 radian about the line through `center` parallel to `axis`.
void rotatecube(CubeModel& cube, CubeAxis axis, CubeCenter center);
// Adds dx to every x and dy to every y, wrapping in 16 bits.
void movecube(CubeModel& cube, int16_t dx, int16_t dy);

// The value truncated toward zero to a 64-bit integer, of which the low 16 bits are kept. A value
// no 64-bit integer holds (or not a number) gives 0, the low bits of the x87's "integer
// indefinite".
int16_t truncatecoordinate(long double value);
