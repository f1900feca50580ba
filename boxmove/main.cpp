/*
 * Runs take_arguments before boxmove switches to graphics; space makes boxmove return 0, which
 * becomes the exit status.
 */
#include "boxmove.h"
#include "program_arguments.h"

int main(int argc, char** argv) {
    wirebox::take_arguments(argc, argv,
                            {"boxmove", "A box moved in its frame with the arrow keys.",
                             "  arrows      move the box 3 pixels\n"
                             "  space       end\n"});
    return boxmove();
}
