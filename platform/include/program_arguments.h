// The programs take no command-line arguments; settings are environment variables.
#pragma once

namespace wirebox {

// Ends the program with status 2, after one line on standard error, when the command line holds
// anything besides its name: a mistyped setting must not be ignored without a word.
void refuse_arguments(int argc, char** argv);

}  // namespace wirebox
