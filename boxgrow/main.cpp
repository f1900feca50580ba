/*
 * Gives take_arguments the command line and key help first, then exits with the status boxgrow
 * returns.
 */
#include "boxgrow.h"
#include "program_arguments.h"

int main(int argc, char** argv) {
    wirebox::take_arguments(
        argc, argv,
        {"boxgrow", "A box grown by 1.5 on its base line, eight times.",
         "  any key     the next step; after the eighth the program ends by itself\n"});
    return boxgrow();
}
