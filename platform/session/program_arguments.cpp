/*
 * Settles the command line: a lone --help or --version prints to standard output and exits, no
 * arguments lets the program go on, and anything else is refused with exit_unknown_setting. The
 * overload with the help text handles those two options and leaves the rest to the one that takes
 * a name.
 */
#include "program_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"
#include "display/exit_status.h"
#include "session/settings.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

#ifndef __EMSCRIPTEN__
constexpr const char* window_keys =
    "In the window: PrintScreen saves the picture, Ctrl+PrintScreen starts and stops a\n"
    "recording, F11 or Alt+Enter switches full screen; closing the window ends the program.\n";

constexpr const char* settings_introduction =
    "Settings are environment variables, e.g. WIREBOX_DISPLAY=terminal:\n";

// Flushes here because exit would drop the result: a failed write, as on a full disk, gives status
// 1.
[[noreturn]] void exit_after_output() {
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}
#endif

}  // namespace

void take_arguments(int argc, char** argv, const char* name) {
    // Comes before the early return, since later messages, such as refuse_setting's, begin with
    // program_name().
    set_program_name(name);
#ifdef __EMSCRIPTEN__
    // The page starts a program with its name alone.
    static_cast<void>(argc);
    static_cast<void>(argv);
#else
    if (argc <= 1) {
        return;
    }
    // The arguments are quoted as one text, so `a b` gets one refusal.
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
    // Only a lone option counts: `--help x` is refused with both words quoted.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("Usage: %s [--help | --version]\n%s\n\nKeys:\n%s%s\n%s%s\nMore: man %s\n",
                    help.name, help.summary, help.keys, window_keys, settings_introduction,
                    settings_help().c_str(), help.name);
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
