// The one graphics session and the rule for when its display is handed a picture.
#include "session/graphics_session.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#include "files/quoted_name.h"
#include "session/key_input.h"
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
    // In place: a fresh Screen beside this one would be two more pages to fault in and copy.
    std::destroy_at(&screen);
    std::construct_at(&screen);
    if (!pictures_) {
        // Composing writes every byte before one is read.
        pictures_ = std::make_unique_for_overwrite<Pictures>();
    }
    keys.clear();
    open_ = true;
    presented_any_ = false;
    stale_ = {PageAreas::whole(), PageAreas::whole()};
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
    const bool shows = open_ && display->shows_pictures();
    if (!shows && !(open_ && recording.active())) {
        return;
    }
    // Drawing the same picture again (a redraw for a key that moved nothing) shows nothing new.
    // It can differ from the one handed over only where that one is stale.
    const Page& picture = composed();
    PageArea changed = PageArea::whole();
    if (presented_any_) {
        changed = PageArea{};
        if (composed_ != presented_) {
            for (const PageArea& stale : stale_[presented_]) {
                changed.add(differing_area(picture, (*pictures_)[presented_], stale));
            }
        }
        if (changed.empty()) {
            return;
        }
    }
    presented_ = composed_;
    presented_any_ = true;
    if (shows) {
        display->present(
            ShownPicture{screen.visual(), screen.console, picture, screen.visual_text(), changed});
    }
    if (recording.active()) {
        recording.show(picture, recording_now());
        ++pictures_recorded_;
    }
}

bool Session::start_recording(std::string& why) {
    const char* path = std::getenv("WIREBOX_RECORD");
    if (path == nullptr || *path == '\0') {
        return true;
    }
    pictures_recorded_ = 0;
    if (!recording.start(path, capture_shape(), GifRecording::Replace::existing_file, why)) {
        why = "WIREBOX_RECORD is " + quoted_name(path) + ": " + why;
        return false;
    }
    recording.set_expected_frame_ms(key_delay_ms());
    return true;
}

void Session::stop_recording() {
    if (recording.active()) {
        recording.stop(recording_now());
    }
}

uint64_t Session::recording_now() {
    if (open_ && display->shows_pictures()) {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    return pictures_recorded_ * key_delay_ms();
}

const Page& Session::composed() {
    if (!composed_current_) {
        if (presented_any_ && composed_ == presented_) {
            composed_ = 1 - presented_;
        }
        for (const PageArea& stale : stale_[composed_]) {
            compose(screen, (*pictures_)[composed_], stale);
        }
        stale_[composed_].clear();
        composed_current_ = true;
    }
    return (*pictures_)[composed_];
}

}  // namespace wirebox
