/*
 * Pins the cube model's integer arithmetic with literal results: where the cube starts, how a
 * turn, a move and the centre round, and where 16-bit values wrap. Tests copy startingcube or
 * collapse a cube to one point, change it through rotatecube or movecube, and compare plain Point
 * values read back from the vertices. Turns normally go through turn(), which feeds cubecenter's
 * result into rotatecube, so rounding in one step carries into the next. Tests that need an exact
 * centre pass it to rotatecube themselves.
 */
#include "cube.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Holds the three coordinates without w, so whole cubes compare with one ==; w is checked apart by
// expect_w_is_one.
struct Point {
    int16_t x, y, z;
    bool operator==(const Point&) const = default;
};
using Points = std::array<Point, 8>;

Points points(const CubeModel& cube) {
    Points out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = {cube.vertices[i].x, cube.vertices[i].y, cube.vertices[i].z};
    }
    return out;
}

Point point(CubeCenter c) {
    return {c.x, c.y, c.z};
}

// One step about `axis` with the centre taken as the step begins, as the viewer does.
void turn(CubeModel& cube, CubeAxis axis, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
        rotatecube(cube, axis, cubecenter(cube));
    }
}

// All eight vertices share one point, so each must give the same result. cubecenter returns that
// point only while eight times each coordinate fits in 16 bits, that is from -4096 to 4095.
CubeModel collapsed(Point p) {
    CubeModel cube{};
    for (CubeVertex& v : cube.vertices) {
        v = {p.x, p.y, p.z, 1};
    }
    return cube;
}

std::string name(CubeAxis axis) {
    return axis == CubeAxis::x ? "x" : axis == CubeAxis::y ? "y" : "z";
}

void expect_w_is_one(const CubeModel& cube) {
    for (const CubeVertex& v : cube.vertices) {
        EXPECT_EQ(v.w, 1);
    }
}

TEST(CubeModel, StartsAsAnAxisAlignedCubeCentredAt220_150_100) {
    // The vertex index encodes the corner: bit 0 picks x 270 over 170, bit 1 picks y 200 over 100,
    // bit 2 picks z 50 over 150. The x values sum to 1760, and 1760 / 8 = 220.
    const Points expected = {{{170, 100, 150},
                              {270, 100, 150},
                              {170, 200, 150},
                              {270, 200, 150},
                              {170, 100, 50},
                              {270, 100, 50},
                              {170, 200, 50},
                              {270, 200, 50}}};
    EXPECT_EQ(points(startingcube), expected);
    expect_w_is_one(startingcube);
    EXPECT_EQ(point(cubecenter(startingcube)), (Point{220, 150, 100}));
}

TEST(CubeModel, OneStepAboutEachAxisFromTheStart) {
    struct Case {
        CubeAxis axis;
        Points after;
    };
    // The values fit a step of about 0.1 radian. Vertex 0 about x lies at y -50 and z +50 from the
    // centre: y = 150 - 49.75 - 4.99 = 95.26, cut to 95, and z = 100 - 4.99 + 49.75 = 144.76, cut
    // to 144.
    const Case cases[] = {
        {CubeAxis::x,
         {{{170, 95, 144},
           {270, 95, 144},
           {170, 194, 154},
           {270, 194, 154},
           {170, 105, 45},
           {270, 105, 45},
           {170, 204, 55},
           {270, 204, 55}}}},
        {CubeAxis::z,
         {{{175, 95, 150},
           {274, 105, 150},
           {165, 194, 150},
           {264, 204, 150},
           {175, 95, 50},
           {274, 105, 50},
           {165, 194, 50},
           {264, 204, 50}}}},
        {CubeAxis::y,
         {{{175, 100, 154},
           {274, 100, 144},
           {175, 200, 154},
           {274, 200, 144},
           {165, 100, 55},
           {264, 100, 45},
           {165, 200, 55},
           {264, 200, 45}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("axis " + name(c.axis));
        CubeModel cube = startingcube;
        // The centre is given as a literal, so a failure here points at the rotation and not at
        // cubecenter.
        rotatecube(cube, c.axis, {220, 150, 100});
        EXPECT_EQ(points(cube), c.after);
        expect_w_is_one(cube);
    }
}

TEST(CubeModel, SecondStepAboutXUsesTheNewCentreAndTheOldY) {
    CubeModel cube = startingcube;
    turn(cube, CubeAxis::x);
    // The y values now sum to 1196 and the z values to 796; 149.5 and 99.5 lose their halves.
    EXPECT_EQ(point(cubecenter(cube)), (Point{220, 149, 99}));
    turn(cube, CubeAxis::x);
    // Vertex 0 shows why z needs the y from before the step: y 95 gives z = 99 - 5.39 + 44.78 =
    // 138.39, so 138, while the freshly written 90 would give 137.
    const Points expected = {{{170, 90, 138},
                              {270, 90, 138},
                              {170, 188, 158},
                              {270, 188, 158},
                              {170, 110, 40},
                              {270, 110, 40},
                              {170, 208, 60},
                              {270, 208, 60}}};
    EXPECT_EQ(points(cube), expected);
}

TEST(CubeModel, SixtyThreeStepsCreepTowardTheOrigin) {
    CubeModel about_x = startingcube;
    // Each step drops the fraction of every coordinate it computes, which pulls positive values
    // toward zero. After about one full turn the centre has slid from y 150, z 100 to y 115, z 71,
    // while x is untouched.
    turn(about_x, CubeAxis::x, 63);
    const Points expected = {{{170, 72, 123},
                              {270, 72, 123},
                              {170, 165, 117},
                              {270, 165, 117},
                              {170, 64, 24},
                              {270, 64, 24},
                              {170, 162, 21},
                              {270, 162, 21}}};
    EXPECT_EQ(points(about_x), expected);
    EXPECT_EQ(point(cubecenter(about_x)), (Point{220, 115, 71}));

    struct Case {
        CubeAxis axis;
        Point center;
    };
    for (const Case c : {Case{CubeAxis::z, {185, 121, 100}}, Case{CubeAxis::y, {191, 150, 65}}}) {
        SCOPED_TRACE("axis " + name(c.axis));
        CubeModel cube = startingcube;
        turn(cube, c.axis, 63);
        EXPECT_EQ(point(cubecenter(cube)), c.center);
        expect_w_is_one(cube);
    }
}

TEST(CubeModel, EachStepLeavesTheCoordinateAlongItsAxis) {
    CubeModel cube = startingcube;
    movecube(cube, 7, -11);
    for (const CubeAxis axis : {CubeAxis::x, CubeAxis::y, CubeAxis::z, CubeAxis::y, CubeAxis::x}) {
        SCOPED_TRACE("axis " + name(axis));
        // A copy taken before the turn, since turn() changes the cube in place.
        const Points before = points(cube);
        turn(cube, axis);
        for (int i = 0; i < 8; ++i) {
            const Point b = before[i], a = points(cube)[i];
            EXPECT_EQ(axis == CubeAxis::x   ? a.x
                      : axis == CubeAxis::y ? a.y
                                            : a.z,
                      axis == CubeAxis::x   ? b.x
                      : axis == CubeAxis::y ? b.y
                                            : b.z);
        }
        expect_w_is_one(cube);
    }
}

TEST(CubeModel, NegativeResultsAreTruncatedTowardZero) {
    CubeModel cube = startingcube;
    // Eighty moves of -3 shift x by -240, taking the centre from 220 to -20, so the turn below
    // yields negative x values with fractions. Rounding down instead of toward zero would give -65
    // and -75.
    for (int i = 0; i < 80; ++i) {
        movecube(cube, -3, 0);
    }
    EXPECT_EQ(points(cube)[0], (Point{-70, 100, 150}));
    EXPECT_EQ(point(cubecenter(cube)), (Point{-20, 150, 100}));
    turn(cube, CubeAxis::z);
    EXPECT_EQ(cube.vertices[0].x, -64);  // T(-64.7585...)
    EXPECT_EQ(cube.vertices[2].x, -74);  // T(-74.7418...)
}

TEST(CubeModel, CentreSumsInSixteenBitsAndDividesTowardZero) {
    struct Case {
        const char* what;
        int16_t xs[8];
        int16_t center_x;
    };
    // The negative sums tell division from an arithmetic shift: -9 / 8 is -1, where a shift gives
    // -2. The pair 10 and -14 shows that moving a cube by -3 may move its centre by only 2, from 1
    // to -1. The wrapped sums show that the total itself is kept in 16 bits.
    const Case cases[] = {
        {"a sum of 1763", {220, 220, 220, 220, 220, 220, 220, 223}, 220},
        {"a sum of -9", {-2, -1, -1, -1, -1, -1, -1, -1}, -1},
        {"a sum of 10", {1, 1, 1, 1, 1, 1, 2, 2}, 1},
        {"the same moved by -3: a sum of -14", {-2, -2, -2, -2, -2, -2, -1, -1}, -1},
        {"a sum of 32768 wraps to -32768", {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096}, -4096},
        {"a sum of -32776 wraps to 32760",
         {-4097, -4097, -4097, -4097, -4097, -4097, -4097, -4097},
         4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CubeModel cube = startingcube;
        for (int i = 0; i < 8; ++i) {
            cube.vertices[i].x = c.xs[i];
            // The same values in reverse order have the same sum, so y must reach the same centre
            // as x.
            cube.vertices[i].y = c.xs[7 - i];
        }
        const CubeCenter center = cubecenter(cube);
        EXPECT_EQ(center.x, c.center_x);
        EXPECT_EQ(center.y, c.center_x);
    }
    CubeModel turned = startingcube;
    turn(turned, CubeAxis::y);  // sums 1756, 1200, 796
    EXPECT_EQ(point(cubecenter(turned)), (Point{219, 150, 99}));
}

TEST(CubeModel, MovesChangeOnlyXAndYAndWrapInSixteenBits) {
    struct Case {
        int16_t dx, dy;
        Point vertex0;
        Point center;
    };
    // In the wrapping case 170 + 32700 = 32870 becomes -32666. The x sum -260928 keeps 1216 in its
    // low 16 bits, and 1216 / 8 = 152.
    for (const Case c : {Case{-3, 0, {167, 100, 150}, {217, 150, 100}},
                         Case{3, 0, {173, 100, 150}, {223, 150, 100}},
                         Case{0, -3, {170, 97, 150}, {220, 147, 100}},
                         Case{0, 3, {170, 103, 150}, {220, 153, 100}},
                         // The vertices wrap, and so do the centre's sums (-260928 and -260400).
                         Case{32700, -32700, {-32666, -32600, 150}, {152, 218, 100}}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        CubeModel cube = startingcube;
        movecube(cube, c.dx, c.dy);
        EXPECT_EQ(points(cube)[0], c.vertex0);
        EXPECT_EQ(point(cubecenter(cube)), c.center);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(cube.vertices[i].z, startingcube.vertices[i].z);
        }
        expect_w_is_one(cube);
    }
}

// A cube collapsed to a point should stay there, but the formulas only come back to the point up
// to their roundings: extended precision keeps some of these and loses a pixel on others, and
// double precision gives the other answer on every one.
TEST(CubeModel, ExtendedPrecisionDecidesTheTruncationAtTheCentre) {
    struct Case {
        CubeAxis axis;
        Point at;
        Point after;
    };
    // Each axis has one point that stays and one that loses a pixel. A result just under 5 is cut
    // to 4, so the last bits of the calculation decide the answer; changing the floating-point
    // type or the order of operations can break these cases.
    const Case cases[] = {
        {CubeAxis::x, {136, 15, 162}, {136, 15, 162}},
        {CubeAxis::x, {322, 5, 96}, {322, 4, 96}},
        {CubeAxis::y, {268, 129, 15}, {268, 129, 15}},
        {CubeAxis::y, {504, 223, 19}, {504, 223, 18}},
        {CubeAxis::z, {16, 249, 59}, {16, 249, 59}},
        {CubeAxis::z, {6, 171, 41}, {5, 171, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("axis " + name(c.axis) + " at " + std::to_string(c.at.x) + "," +
                     std::to_string(c.at.y) + "," + std::to_string(c.at.z));
        CubeModel cube = collapsed(c.at);
        // Confirms that the turn really is about the point itself; the largest sum here, 8 * 504 =
        // 4032, does not wrap.
        EXPECT_EQ(point(cubecenter(cube)), c.at);
        turn(cube, c.axis);
        for (const Point p : points(cube)) {
            EXPECT_EQ(p, c.after);
        }
    }
}

TEST(CubeModel, RotationResultsKeepTheLowSixteenBits) {
    struct Case {
        CubeAxis axis;
        Point at;
        CubeCenter center;
        Point after;
    };
    const Case cases[] = {
        // y = T(32767 (cos + sin)) = 35874, which is -29662 in 16 bits.
        {CubeAxis::z, {32767, 32767, 0}, {0, 0, 0}, {29332, -29662, 0}},
        // -(-32768) is -32768 in 16 bits, so the translation terms are far off the geometry.
        {CubeAxis::z, {100, 100, 7}, {-32768, -32768, 0}, {-3018, -3325, 7}},
        {CubeAxis::x, {0, 32767, -32768}, {0, -32768, 32767}, {0, -26226, -32440}},
        {CubeAxis::y, {-32768, 5, 32767}, {32767, 0, -32768}, {-25898, 5, 32439}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("axis " + name(c.axis));
        CubeModel cube = collapsed(c.at);
        // turn() would not do here: eight times 32767 wraps to -8, which makes the computed centre
        // -1 instead of the one each case needs.
        rotatecube(cube, c.axis, c.center);
        EXPECT_EQ(points(cube)[7], c.after);
    }
}

TEST(CubeModel, TruncationKeepsTheLowBitsOfTheSixtyFourBitInteger) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        long double value;
        int16_t result;
    };
    // Values within the 64-bit range keep their low 16 bits after truncation: -32769.2 becomes
    // -32769, then 32767, and 65541.5 becomes 5. Values outside it, infinities and NaN must give
    // 0; a plain C++ conversion to an integer has no defined result for them.
    for (const Case c :
         {Case{95.9999L, 95}, Case{-64.7585L, -64}, Case{-0.5L, 0}, Case{32767.9L, 32767},
          Case{32768.0L, -32768}, Case{-32769.2L, 32767}, Case{65541.5L, 5}, Case{-0x1p63L, 0},
          Case{0x1p63L - 1024.0L, -1024}, Case{0x1p63L, 0}, Case{-0x1p64L, 0}, Case{1e30L, 0},
          Case{inf, 0}, Case{-inf, 0}, Case{nan, 0}}) {
        EXPECT_EQ(truncatecoordinate(c.value), c.result) << static_cast<double>(c.value);
    }
}

}  // namespace
