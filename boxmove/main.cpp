#include "boxmove.h"

int main() {
    return boxmove();
}
