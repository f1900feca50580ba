#include "program_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

#ifndef __EMSCRIPTEN__
constexpr const char* window_keys =
    "In the window: PrintScreen saves the picture, Ctrl+PrintScreen starts and stops a\n"
    "recording, F11 or Alt+Enter switches full screen; closing the window ends the program.\n";

constexpr const char* settings =
    "Settings are environment variables, e.g. WIREBOX_DISPLAY=terminal:\n"
    "  WIREBOX_DISPLAY=window|terminal|headless  where it runs; unset: a window if it can\n"
    "  WIREBOX_ASPECT=square        square pixels instead of the 4:3 shape\n"
    "  WIREBOX_HOLD=on              keep the last picture until a key or the window closes\n"
    "  WIREBOX_SAVE_DIR=DIR         where PrintScreen and Ctrl+PrintScreen save\n"
    "  WIREBOX_CAPTURE=raw          saved pictures at 640 x 350 instead of 1400 x 1050\n"
    "  WIREBOX_SNAPSHOTS=DIR        a PNG of the screen at every key wait and at the end\n"
    "  WIREBOX_RECORD=FILE          an animated GIF of every picture shown\n"
    "  WIREBOX_KEYS=SCRIPT|@FILE    keys typed into the program, e.g. 'Right*10 space'\n"
    "  WIREBOX_KEY_DELAY_MS=N       milliseconds between a script's keys (400)\n"
    "  WIREBOX_KEYLOG=FILE          every key code read, written as a key script\n";

[[noreturn]] void exit_after_output() {
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}
#endif

}  // namespace

void take_arguments(int argc, char** argv, const char* name) {
    set_program_name(name);
#ifdef __EMSCRIPTEN__
    // The page starts a program with its name alone.
    static_cast<void>(argc);
    static_cast<void>(argv);
#else
    if (argc <= 1) {
        return;
    }
    std::string given;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            given += ' ';
        }
        given += argv[i];
    }
    std::fprintf(stderr,
                 "%s: unknown argument %s; the only ones are --help and --version, and "
                 "settings are variables, as in WIREBOX_DISPLAY=terminal %s\n",
                 name, quoted_name(given).c_str(), name);
    std::exit(exit_unknown_setting);
#endif
}

#ifndef __EMSCRIPTEN__
void take_arguments(int argc, char** argv, const ProgramHelp& help) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("Usage: %s [--help | --version]\n%s\n\nKeys:\n%s%s\n%s\nMore: man %s\n",
                    help.name, help.summary, help.keys, window_keys, settings, help.name);
        exit_after_output();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (wirebox) %s\n", help.name, WIREBOX_VERSION);
        exit_after_output();
    }
    take_arguments(argc, argv, help.name);
}
#endif

}  // namespace wirebox
