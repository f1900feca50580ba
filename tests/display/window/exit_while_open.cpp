// Ends the process with the graphics mode still open, as a library's fatal error handler does,
// and writes to std::cout once the statics are gone.
#include <cstdlib>
#include <iostream>

#include "graphics.h"

int main() {
    // Registered before the graphics session exists, so it runs after the session is destroyed.
    std::atexit([] { std::cout << "written at exit" << std::endl; });
    int16_t driver = DETECT;
    int16_t mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        return 1;
    }
    std::cout << "into the console";
    std::exit(0);
}
