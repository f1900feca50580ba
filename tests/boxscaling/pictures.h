// The nine pictures of each scaling program, and the screens they should make.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "pixels/page.h"

bool operator==(const BoxOutline& a, const BoxOutline& b);
std::ostream& operator<<(std::ostream& out, const BoxOutline& box);

namespace wirebox::test {

struct Picture {
    int keys;  // key presses before it
    uint8_t colour;
    BoxOutline box;
};
using PictureTable = std::array<Picture, 9>;

// Each row: left, top, right, bottom of the front rectangle, then of the back one.
inline const PictureTable boxgrow_pictures = {{
    {0, 12, {17, 200, 27, 210, 22, 197, 32, 207}},
    {1, 9, {25, 195, 40, 210, 33, 192, 48, 207}},
    {2, 10, {37, 187, 60, 210, 49, 184, 72, 207}},
    {3, 11, {55, 175, 90, 210, 73, 172, 108, 207}},
    {4, 12, {82, 157, 135, 210, 109, 154, 162, 207}},
    {5, 13, {123, 130, 202, 210, 163, 127, 243, 207}},
    {6, 14, {184, 90, 303, 210, 244, 87, 364, 207}},
    {7, 15, {276, 30, 454, 210, 366, 27, 546, 207}},
    {8, 16, {414, -60, 681, 210, 549, -63, 819, 207}},
}};

inline const PictureTable boxscale_pictures = {{
    {0, 12, {17, 10, 27, 20, 22, 7, 32, 17}},
    {1, 9, {25, 15, 40, 30, 33, 10, 48, 25}},
    {2, 10, {37, 22, 60, 45, 49, 15, 72, 37}},
    {3, 11, {55, 33, 90, 67, 73, 22, 108, 55}},
    {4, 12, {82, 49, 135, 100, 109, 33, 162, 82}},
    {5, 13, {123, 73, 202, 150, 163, 49, 243, 123}},
    {6, 14, {184, 109, 303, 225, 244, 73, 364, 184}},
    {7, 15, {276, 163, 454, 337, 366, 109, 546, 276}},
    {8, 16, {414, 244, 681, 505, 549, 163, 819, 414}},
}};

// The shown screen once the first `count` pictures are drawn, each over the ones before, cut at
// the drawing area: colours as the display shows them.
Page expected_screen(const PictureTable& pictures, int count);

// Viewport coordinates of the pixels of the drawing area that hold `value`.
std::vector<std::pair<int, int>> pixels_holding(const Page& page, uint8_t value);
// Pixels lit outside the drawing area.
int lit_in_margin(const Page& page);

// Equal pages, or where the first difference is and how many pixels differ.
::testing::AssertionResult same_screen(const Page& got, const Page& want);

// The value of the page at a viewport coordinate.
uint8_t at(const Page& page, int x, int y);

}  // namespace wirebox::test
