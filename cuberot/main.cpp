/*
 * Passes the command line and key help to take_arguments, then runs cuberot. Space is the key that
 * ends its loop; it then closes graphics and returns 0 as exit status.
 */
#include "cuberot.h"
#include "program_arguments.h"

int main(int argc, char** argv) {
    wirebox::take_arguments(
        argc, argv,
        {"cuberot", "A cube turned about three axes and moved with the keyboard.",
         "  Up          turn about the x axis (horizontal)\n"
         "  Left        turn about the y axis (vertical)\n"
         "  Right       turn clockwise about the z axis, perpendicular to the screen\n"
         "  a s         move the cube 3 pixels left, right\n"
         "  w z         move the cube 3 pixels up, down\n"
         "  space       end\n"});
    return cuberot();
}
