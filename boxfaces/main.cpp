#include "boxfaces.h"

int main() {
    return boxfaces();
}
