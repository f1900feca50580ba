// The console operations the programs call, under their published names. Text for the
// message line is written by inserting code page 866 bytes into std::cout.
#pragma once

#include <cstdint>

// Waits for one key without echo and returns its code 0-255; an extended key gives 0 and then
// its scan code on the next call.
int getch();
void textcolor(int16_t newcolor);
void clreol();
