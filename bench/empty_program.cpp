// Starts, touches the C++ runtime and ends: what any program pays before its own work.
#include <iostream>

int main() {
    std::cout.flush();
    return 0;
}
