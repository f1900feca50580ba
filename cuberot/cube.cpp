/*
 * Turns and shifts a cube held in whole 16-bit coordinates. The caller takes cubecenter first and
 * passes the result to rotatecube, which works in long double and cuts each new coordinate back
 * through truncatecoordinate; movecube adds directly. Fractions are dropped at every turn, so the
 * losses add up.
 */
#include "cube.h"

#include <cmath>

namespace {

int16_t centerof(const int16_t (&values)[8]) {
    // The starting cube's x values sum to 4 * 170 + 4 * 270 = 1760, giving 220. The sum wraps once
    // the average reaches 4096.
    int16_t sum = 0;
    for (const int16_t value : values) {
        sum = static_cast<int16_t>(sum + value);
    }
    return static_cast<int16_t>(sum / 8);
}

int16_t negated(int16_t value) {
    // -32768 has no positive 16-bit counterpart and comes back unchanged.
    return static_cast<int16_t>(-value);
}

}  // namespace

CubeCenter cubecenter(const CubeModel& cube) {
    int16_t xs[8], ys[8], zs[8];
    for (int i = 0; i < 8; ++i) {
        xs[i] = cube.vertices[i].x;
        ys[i] = cube.vertices[i].y;
        zs[i] = cube.vertices[i].z;
    }
    return {centerof(xs), centerof(ys), centerof(zs)};
}

int16_t truncatecoordinate(long double value) {
    // -2^63 itself is held; 2^63 is the first value that is not.
    if (!(value >= -0x1p63L && value < 0x1p63L)) {
        // NaN fails both comparisons, so the negated test sends it here before the undefined
        // conversion.
        return 0;
    }
    return static_cast<int16_t>(static_cast<int64_t>(value));
}

void rotatecube(CubeModel& cube, CubeAxis axis, CubeCenter center) {
    // The angle is the single-precision 0.1, widened; its cosine and sine in extended precision.
    const float angle = 0.1f;
    const double widened = angle;
    const long double c = std::cos(static_cast<long double>(widened));
    const long double s = std::sin(static_cast<long double>(widened));
    const long double cx = center.x, cy = center.y, cz = center.z;
    const long double negcx = negated(center.x), negcy = negated(center.y);
    for (CubeVertex& v : cube.vertices) {
        // Both new coordinates come from the old ones; the grouping fixes the roundings.
        const long double x = v.x, y = v.y, z = v.z, w = v.w;
        switch (axis) {
            case CubeAxis::x:
                // With w = 1 this equals cy + c * (y - cy) - s * (z - cz): for y 100, z 150 and
                // centre 150, 100 it gives 95.26, stored as 95.
                v.y = truncatecoordinate(((s * cz + c * negcy) + cy) * w + (c * y - s * z));
                v.z = truncatecoordinate(((s * negcy - c * cz) + cz) * w + (c * z + s * y));
                break;
            case CubeAxis::z:
                v.x = truncatecoordinate(((s * cy + c * negcx) + cx) * w + (c * x - s * y));
                v.y = truncatecoordinate(((s * negcx - c * cy) + cy) * w + (c * y + s * x));
                break;
            case CubeAxis::y: {
                // Taken before v.x is overwritten, since the new z needs the old x.
                const long double negx = negated(v.x);
                v.x = truncatecoordinate(((c * negcx - s * cz) + cx) * w + (s * z + c * x));
                v.z = truncatecoordinate(((s * cx - c * cz) + cz) * w + (c * z + s * negx));
                break;
            }
        }
    }
}

void movecube(CubeModel& cube, int16_t dx, int16_t dy) {
    for (CubeVertex& v : cube.vertices) {
        v.x = static_cast<int16_t>(v.x + dx);
        v.y = static_cast<int16_t>(v.y + dy);
    }
}
