// The module's one entry: the program that loads it asks for its display by this name.
#include <memory>
#include <string>

#include "display/display.h"

extern "C" wirebox::Display* wirebox_terminal_display(const wirebox::DisplaySettings* settings) {
    std::string unused;
    return wirebox::make_terminal_display(*settings, unused).release();
}
