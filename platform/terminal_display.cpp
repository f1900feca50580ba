#include "display.h"

namespace wirebox {

std::unique_ptr<Display> make_terminal_display(std::string& why) {
    why = "this build has no terminal display yet";
    return nullptr;
}

}  // namespace wirebox
