// The one graphics session of the process: the screen model and the display showing it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "captures/captures.h"
#include "display/display.h"
#include "display/output_capture.h"
#include "files/snapshots.h"
#include "keys/key_queue.h"
#include "screen/page_areas.h"
#include "screen/screen.h"

namespace wirebox {

// What the display shows changes only through the methods below, so no operation can forget to
// say so: the screen is read through a constant reference, and drawing on it goes through
// methods that take what the drawing says it touched. The display is handed a picture only at a
// key wait, and only when it differs from the last one handed over.
class Session {
  public:
    int16_t result = 0;
    // Pages, drawing state and console, for reading.
    const Screen& screen = screen_;
    // Every picture handed to the display (headless: every one it would be, while something
    // records). Before the display, which may still stop the user's recording as it goes.
    Captures captures{};
    std::unique_ptr<Display> display;
    KeyQueue keys{};
    Snapshots snapshots{};

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool is_open() const { return open_; }
    // A fresh screen on a new display: nothing has been handed to it yet.
    void opened(std::unique_ptr<Display> shown_on);
    // The display is closed and gone; the last composed picture stays readable.
    void closed();

    // Drawing state, which shows nothing by itself.
    void set_viewport(const ClipRect& viewport, bool clip) {
        screen_.viewport = viewport;
        screen_.clip = clip;
    }
    void set_color(uint8_t color) { screen_.color = color; }
    void set_fill(const FillStyle& fill) { screen_.fill = fill; }
    void set_active_page(int page) { screen_.active_page = page; }
    // The colour of what the console writes next; no cell changes.
    void set_text_color(int color) { screen_.console.textcolor(color); }
    // Shows the other page.
    void set_visual_page(int page) {
        if (screen_.visual_page != page) {
            screen_.visual_page = page;
            shown_changed_ = true;
            composed_current_ = false;
        }
    }

    // What a drawing operation works on: the active page and what is kept of its drawing.
    struct ActivePage {
        Page& pixels;
        LinesSinceClear& lines_since_clear;
        TextRuns& text;
    };
    // Runs `draw(ActivePage)`, which returns the area (a PageArea or PageAreas) it drew on.
    template <typename Draw>
    void draw_on_active_page(Draw&& draw) {
        const int page = screen_.active_page;
        drew_on(page, draw(ActivePage{screen_.pages[page], screen_.lines_since_clear[page],
                                      screen_.text[page]}));
    }
    // Runs `write(ConsoleGrid&)`: the pictures are composed again where its cells changed.
    template <typename Write>
    void write_console(Write&& write) {
        write(screen_.console);
        console_changed();
    }
    // Runs `change(Screen&)` past the methods above (a test's hook): the next picture is composed
    // again, but it is handed over only when an operation changes what is shown.
    template <typename Change>
    void change_elsewhere(Change&& change) {
        change(screen_);
        composed_current_ = false;
        all_stale_ = {true, true};
        pages_differ_ = PageAreas::whole();
    }
    // Hands the display the current picture, unless nothing changed since the last time or it is
    // the very picture the display already shows.
    void present_if_changed();
    // The visual page with the console over it, composed again only when it changed.
    const Page& composed();
    // Starts WIREBOX_RECORD's recording, when it is set; false with the reason in `why`.
    bool start_recording(std::string& why);
    // Completes the recording's file; the last picture is shown until now.
    void stop_recording();
    // The picture as closegraph left it, composed now if nothing needed it then.
    const Page& last_composed() { return composed(); }

    // Standard output outlives the session: it must not be left captured by any way out of the
    // process (exit with the graphics mode open, a fatal error from a library).
    ~Session() { release_standard_output(); }

  private:
    // Drawing went to `areas` of `page`: it shows only when that is the visual page, and only
    // when it reached a pixel (an empty text, a line wholly outside the clip does not).
    void drew_on(int page, const PageAreas& areas) {
        for (const PageArea& area : areas) {
            drew_on(page, area);
        }
    }
    void drew_on(int page, const PageArea& area) {
        if (area.empty()) {
            return;
        }
        for (PageAreas& since : drawn_since_[page]) {
            since.add(area);
        }
        pages_differ_.add(area);
        if (page == screen_.visual_page) {
            shown_changed_ = true;
            composed_current_ = false;
        }
    }

    // The console was written: the pictures are composed again where its cells changed.
    void console_changed() {
        shown_changed_ = true;
        composed_current_ = false;
        console_written_ = {true, true};
    }

    Screen screen_{};
    bool open_ = false;
    // The display has not yet been handed the picture as it stands.
    bool shown_changed_ = false;
    // pictures_[composed_] is the picture as it stands, so presenting and snapshots can share it.
    bool composed_current_ = false;
    // pictures_[presented_] is the picture the display was handed last. Handing one over swaps
    // the roles of the two instead of copying it, and it stays unchanged while the display has it.
    bool presented_any_ = false;
    int composed_ = 0;
    int presented_ = 0;
    // What each picture was composed from, and where each page was drawn on since: a picture
    // is composed again only there when it shows the same page, and compared with the other
    // only there, or where the two pages may differ.
    std::array<int, 2> composed_from_{-1, -1};
    std::array<bool, 2> all_stale_{true, true};
    // The console each picture was composed with, and whether it was written since.
    std::array<ConsoleGrid, 2> composed_console_{};
    std::array<bool, 2> console_written_{true, true};
    std::array<std::array<PageAreas, 2>, 2> drawn_since_{};  // [page][picture]
    PageAreas pages_differ_ = PageAreas::whole();
    // Its size when last found exactly: it is found again when it has grown well past that.
    long pages_differ_found_px_ = 0;
    // Where the picture just composed may differ from the one handed over before.
    PageAreas since_presented();
    // On the heap, made at the first open: untouched memory costs a run that shows nothing (a
    // headless start) nothing.
    struct alignas(64) Pictures : std::array<Page, 2> {};
    std::unique_ptr<Pictures> pictures_;
};

Session& session();

// Reads one key from the real terminal or standard input, for text mode.
int text_mode_getch();

}  // namespace wirebox
