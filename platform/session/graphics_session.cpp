// The one graphics session and the rule for when its display is handed a picture.
#include "session/graphics_session.h"

#include <utility>

#include "session/test_hooks.h"

namespace wirebox {

Session& session() {
    static Session s;
    return s;
}

Hooks& hooks() {
    static Hooks h;
    return h;
}

void Session::opened(std::unique_ptr<Display> shown_on) {
    display = std::move(shown_on);
    screen = Screen{};
    keys.clear();
    open_ = true;
    presented_any_ = false;
    shown_changed();
}

void Session::closed() {
    display.reset();
    keys.clear();
    open_ = false;
}

void Session::present_if_changed() {
    if (!shown_changed_) {
        return;
    }
    shown_changed_ = false;
    if (!open_ || !display->shows_pictures()) {
        return;
    }
    // Drawing the same picture again (a redraw for a key that moved nothing) shows nothing new.
    const Page& picture = composed();
    if (presented_any_ && (composed_ == presented_ || picture == pictures_[presented_])) {
        return;
    }
    presented_ = composed_;
    presented_any_ = true;
    display->present(ShownPicture{screen.visual(), screen.console, picture, screen.visual_text()});
}

const Page& Session::composed() {
    if (!composed_current_) {
        if (presented_any_ && composed_ == presented_) {
            composed_ = 1 - presented_;
        }
        compose(screen, pictures_[composed_]);
        composed_current_ = true;
    }
    return pictures_[composed_];
}

}  // namespace wirebox
