// Writes every code getch returns into the file named by its argument, one decimal number a line,
// until Esc (27), which it writes too: key_echo in the graphics mode, text_key_echo in text mode
// (no initgraph).
#include <cstdio>

#include "console.h"
#include "graphics.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
#ifndef KEY_ECHO_IN_TEXT_MODE
    int16_t driver = DETECT;
    int16_t mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        return 1;
    }
#endif
    for (;;) {
        const int code = getch();
        std::fprintf(out, "%d\n", code);
        std::fflush(out);
        if (code == 27) {
            break;
        }
    }
#ifndef KEY_ECHO_IN_TEXT_MODE
    closegraph();
#endif
    std::fclose(out);
    return 0;
}
