#include "cuberot.h"

int main() {
    return cuberot();
}
