#include "program_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "files/quoted_name.h"

namespace wirebox {

void refuse_arguments(int argc, char** argv) {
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
    const char* name = program_invocation_short_name;
    std::fprintf(stderr,
                 "wirebox: %s takes no arguments, not %s; settings are variables, as in "
                 "WIREBOX_DISPLAY=terminal %s\n",
                 name, quoted_name(given).c_str(), name);
    std::exit(exit_unknown_setting);
}

}  // namespace wirebox
