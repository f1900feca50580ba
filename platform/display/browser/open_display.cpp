// In the browser the page is the only display there is.
#include "display/display.h"

namespace wirebox {

bool window_system_available() {
    return false;
}

std::unique_ptr<Display> open_display(const std::string& title, std::string& why) {
    auto display = make_browser_display(why);
    if (display && !display->open(title, why)) {
        display.reset();
    }
    return display;
}

}  // namespace wirebox
