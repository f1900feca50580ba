#include "boxscale.h"

int main() {
    return boxscale();
}
