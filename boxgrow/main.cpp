#include "boxgrow.h"

int main() {
    return boxgrow();
}
