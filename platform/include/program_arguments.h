// The programs take no arguments but the two every command-line program answers; settings are
// environment variables.
#pragma once

namespace wirebox {

// What `--help` says of one program besides the settings all of them share.
struct ProgramHelp {
    const char* name;     // the program's own name, also the start of its messages
    const char* summary;  // one line: what it shows
    const char* keys;     // lines of "  KEY   what it does\n"
};

// `--help` and `--version` print on standard output and end the program with status 0; anything
// else on the command line ends it with status 2 after one line on standard error, so that a
// mistyped setting is never ignored without a word.
// The same without the help: any argument is refused.
void take_arguments(int argc, char** argv, const char* name);
#ifdef __EMSCRIPTEN__
// The page has no command line: only the name is kept, and the help stays out of its download.
inline void take_arguments(int argc, char** argv, const ProgramHelp& help) {
    take_arguments(argc, argv, help.name);
}
#else
void take_arguments(int argc, char** argv, const ProgramHelp& help);
#endif

}  // namespace wirebox
