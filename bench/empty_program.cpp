// What any program pays before its own work: it starts, reads its input to the end and ends.
#include <unistd.h>

int main() {
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
