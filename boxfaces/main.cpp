/*
 * Hands the command line and the key help to take_arguments before boxfaces opens the graphics
 * screen; answering 3 makes boxfaces return 0, the exit status.
 */
#include "boxfaces.h"
#include "program_arguments.h"

int main(int argc, char** argv) {
    wirebox::take_arguments(
        argc, argv,
        {"boxfaces", "A box seen from the front face you pick, then its faces filled.",
         "  1           at the question: face abcd in front\n"
         "  2           at the question: face efgh in front\n"
         "  3           at the question: end\n"
         "  any key     in a view: the next step (the fills, then the question)\n"});
    return boxfaces();
}
