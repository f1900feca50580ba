// Runs a program's main operation in this process on a scripted keyboard and records the screen
// at every key wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace wirebox::test {

struct KeyWait {
    Screen screen;  // both pages, the pages in use, the console
    Page shown;     // what the display showed: visual page and console, colours 0-15
};

struct SessionResult {
    std::vector<KeyWait> waits;
    Page final_shown{};        // at closegraph
    Screen final_screen{};     // the screen model as closegraph left it
    int status = -1;           // the main operation's return value, or -1 when input ran out
    bool input_ended = false;  // the script ran out while the program waited for a key
    size_t codes_read = 0;     // codes the program took from the script
};

// Plays `keys` one code per key wait. When the script runs out the session ends as a headless
// one does when standard input ends. Only the last `keep_waits` key waits are kept, so that long
// sessions stay small.
SessionResult run_session(const std::function<int()>& main_operation,
                          const std::vector<uint8_t>& keys, size_t keep_waits = SIZE_MAX);

// Codes of an extended key.
inline std::vector<uint8_t> extended(uint8_t scan) {
    return {0, scan};
}
std::vector<uint8_t> repeat(const std::vector<uint8_t>& codes, int times);

// The text of a console row, as code page 866 bytes, blanks kept.
std::string console_row(const ConsoleGrid& console, int row);

// "Для выхода в DOS нажмите ПРОБЕЛ" in code page 866, without its closing carriage return.
inline const std::string exit_message =
    "\x84\xAB\xEF \xA2\xEB\xE5\xAE\xA4\xA0 \xA2 DOS \xAD\xA0\xA6\xAC\xA8\xE2\xA5 "
    "\x8F\x90\x8E\x81\x85\x8B";

// Screen pixel of a viewport coordinate on the 50-pixel-margin drawing area.
inline int vx(int x) {
    return 50 + x;
}
inline int vy(int y) {
    return 50 + y;
}

}  // namespace wirebox::test
