#include "display.h"

namespace wirebox {

std::unique_ptr<Display> make_window_display(std::string& why) {
    why = "this build has no window display yet";
    return nullptr;
}

}  // namespace wirebox
