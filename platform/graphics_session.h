// The one graphics session of the process: the screen model and the display showing it.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "display.h"
#include "key_queue.h"
#include "screen.h"
#include "snapshots.h"

namespace wirebox {

// Bytes inserted into std::cout while the graphics mode is open land in the console grid and are
// shown at the next key wait.
class ConsoleStreambuf final : public std::streambuf {
  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
};

struct Session {
    bool open = false;
    int16_t result = 0;
    Screen screen{};
    std::unique_ptr<Display> display;
    KeyQueue keys{};
    Snapshots snapshots{};
    // The display has not yet been handed the picture as it stands.
    bool shown_changed = false;
    // `composed` is the picture as it stands, so presenting and snapshots can share it.
    bool composed_current = false;
    Page composed{};
    // The picture the display was handed last.
    bool presented_any = false;
    Page presented{};
    ConsoleStreambuf console_buf{};
    std::streambuf* saved_cout = nullptr;

    // std::cout outlives the session: it must not be left pointing at console_buf by any way
    // out of the process (exit with the graphics mode open, a fatal error from a library).
    ~Session() {
        if (saved_cout != nullptr) {
            std::cout.rdbuf(saved_cout);
        }
    }
};

Session& session();

// Hands the display the current picture, unless it is the one the display already shows.
void present(Session& s);
// The visual page with the console over it, composed again only when it changed.
const Page& composed_picture(Session& s);
inline void mark_shown_changed(Session& s) {
    s.shown_changed = true;
    s.composed_current = false;
}
// Marks the shown picture changed when drawing went to the visual page.
inline void touched_active(Session& s) {
    if (s.screen.active_page == s.screen.visual_page) {
        mark_shown_changed(s);
    }
}

// Hooks for tests that run a program in-process. Each is empty by default.
struct Hooks {
    // Replaces the choice that WIREBOX_DISPLAY makes.
    std::function<std::unique_ptr<Display>()> make_display;
    // Called at every key wait, with the screen as it stands then.
    std::function<void(const Screen&)> on_key_wait;
    // Called, after closegraph, instead of ending the process when input ends or the display goes.
    // It must not return.
    std::function<void(WaitResult)> on_end;
};
Hooks& hooks();

// Reads one key from the real terminal or standard input, for text mode.
int text_mode_getch();

}  // namespace wirebox
