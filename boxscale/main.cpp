/*
 * Lets take_arguments see the command line before boxscale opens graphics, then exits with
 * boxscale's status.
 */
#include "boxscale.h"
#include "program_arguments.h"

int main(int argc, char** argv) {
    wirebox::take_arguments(
        argc, argv,
        {"boxscale", "A box scaled by 1.5 about a corner, eight times.",
         "  any key     the next step; after the eighth the program ends by itself\n"});
    return boxscale();
}
