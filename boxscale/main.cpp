#include "boxscale.h"
#include "program_arguments.h"

int main(int argc, char** argv) {
    wirebox::refuse_arguments(argc, argv);
    return boxscale();
}
