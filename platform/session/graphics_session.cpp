// The one graphics session and the rule for when its display is handed a picture.
#include "session/graphics_session.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "session/settings.h"
#include "session/test_hooks.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {

namespace {

// The pixels of the console's cells that differ between `a` and `b`.
PageArea console_area(const ConsoleGrid& a, const ConsoleGrid& b) {
    static_assert(std::has_unique_object_representations_v<ConsoleCell>);
    PageArea area;
    for (int row = 0; row < console_rows; ++row) {
        // The console is mostly written again as it was: whole rows compare at once.
        if (std::memcmp(&a.cell(0, row), &b.cell(0, row), sizeof(ConsoleCell) * console_columns) ==
            0) {
            continue;
        }
        for (int column = 0; column < console_columns; ++column) {
            const ConsoleCell& x = a.cell(column, row);
            const ConsoleCell& y = b.cell(column, row);
            if (x.ch != y.ch || x.attr != y.attr || x.written != y.written) {
                area.add({column * cell_width_px, row * cell_height_px,
                          std::min(screen_width_px, (column + 1) * cell_width_px) - 1,
                          std::min(screen_height_px, (row + 1) * cell_height_px) - 1});
            }
        }
    }
    return area;
}

}  // namespace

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
    display->use_captures(captures);
    // Headless, where keys come as fast as they are read, each picture lasts one key delay.
    const Settings& given = settings();
    captures.opened(
        program_name(), given.capture, given.save_dir,
        display->shows_pictures() ? std::nullopt : std::optional<uint64_t>(given.key_delay_ms));
    // In place: a fresh Screen beside this one would be two more pages to fault in and copy.
    std::destroy_at(&screen_);
    std::construct_at(&screen_);
    if (!pictures_) {
        // Composing writes every byte before one is read.
        pictures_.reset(new Pictures);
    }
    keys.clear();
    open_ = true;
    presented_any_ = false;
    composed_from_ = {-1, -1};
    all_stale_ = {true, true};
    pages_differ_ = PageAreas::whole();
    console_changed();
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
    if (!shows && !(open_ && captures.records())) {
        return;
    }
    // Drawing the same picture again (a redraw for a key that moved nothing) shows nothing new.
    // It can differ from the one handed over only where that one is stale.
    const Page& picture = composed();
    PageArea changed = PageArea::whole();
    if (presented_any_) {
        changed = PageArea{};
        if (composed_ != presented_) {
            changed = differing_area(picture, (*pictures_)[presented_], since_presented());
        }
        if (changed.empty()) {
            return;
        }
    }
    presented_ = composed_;
    presented_any_ = true;
    if (shows) {
        display->present(ShownPicture{screen_.visual(), screen_.console, picture,
                                      screen_.visual_text(), changed});
    }
    captures.show(picture, changed);
}

bool Session::start_recording(std::string& why) {
    const Settings& given = settings();
    if (given.record.empty()) {
        return true;
    }
    if (!captures.start_setting_recording(given.record, given.capture, given.key_delay_ms, why)) {
        why = "WIREBOX_RECORD is " + quoted_name(given.record) + ": " + why;
        return false;
    }
    return true;
}

void Session::stop_recording() {
    captures.stop_setting_recording();
}

const Page& Session::composed() {
    if (!composed_current_) {
        if (presented_any_ && composed_ == presented_) {
            composed_ = 1 - presented_;
        }
        const int page = screen_.visual_page;
        PageAreas stale = all_stale_[composed_] || composed_from_[composed_] != page
                              ? PageAreas::whole()
                              : drawn_since_[page][composed_];
        if (console_written_[composed_]) {
            stale.add(console_area(composed_console_[composed_], screen_.console));
            composed_console_[composed_] = screen_.console;
            console_written_[composed_] = false;
        }
        for (const PageArea& area : stale) {
            compose(screen_, (*pictures_)[composed_], area);
        }
        for (auto& since : drawn_since_) {
            since[composed_].clear();
        }
        composed_from_[composed_] = page;
        all_stale_[composed_] = false;
        composed_current_ = true;
    }
    return (*pictures_)[composed_];
}

PageAreas Session::since_presented() {
    const int from = composed_from_[presented_];
    if (all_stale_[presented_] || from < 0) {
        return PageAreas::whole();
    }
    PageAreas areas = drawn_since_[from][presented_];
    if (console_written_[presented_]) {
        areas.add(console_area(composed_console_[presented_], screen_.console));
    }
    if (from != screen_.visual_page) {
        // The page shown now against the other as it was: where the two differ now, or where
        // that one changed since. Where they differ is found again when what is known of it
        // has grown large, as when a program draws on each page in turn.
        long known_px = 0;
        for (const PageArea& area : pages_differ_) {
            known_px +=
                static_cast<long>(area.right - area.left + 1) * (area.bottom - area.top + 1);
        }
        if (known_px >
            std::max(2 * pages_differ_found_px_, screen_width_px * screen_height_px / 16L)) {
            // Only where they may differ.
            const PageArea found =
                differing_area(screen_.pages[0], screen_.pages[1], pages_differ_);
            pages_differ_.clear();
            pages_differ_.add(found);
            pages_differ_found_px_ = found.empty()
                                         ? 0
                                         : static_cast<long>(found.right - found.left + 1) *
                                               (found.bottom - found.top + 1);
        }
        areas.add(pages_differ_);
    }
    return areas;
}

}  // namespace wirebox
