// The contract between the screen model and a display back end (window, terminal, headless,
// browser). The screen model owns pages, palette and console; a back end only shows what it is
// handed and turns host input into key codes.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "display/pixel_shape.h"
#include "keys/key_queue.h"
#include "pixels/page.h"
#include "screen/console_grid.h"
#include "screen/text_runs.h"

namespace wirebox {

class Captures;

// What the screen shows at one moment.
struct ShownPicture {
    const Page& visual_page;     // the visual page, colour values as stored
    const ConsoleGrid& console;  // the text console over it
    const Page& with_console;    // the visual page with the console painted over, colours 0-15
    // The text drawn on the page that it still shows, for back ends that can show characters.
    std::span<const TextRun> text{};
    // Where with_console differs from the picture handed over before; all of it the first time.
    PageArea changed = PageArea::whole();
};

enum class WaitResult {
    key,             // at least one code was pushed
    input_ended,     // no more keys will ever come
    closed_by_user,  // the user closed the display: the program ends normally
    display_lost,    // the display went away; `why` says how
    signalled,       // SIGINT or SIGTERM asked the program to end: it ends by that signal
    timed_out,       // wait_for_key_or_timeout: the time passed without a key
};

// What a back end is told of the run's settings: it reads none itself. Where its captures go and
// in what shape is the captures' own business (captures/captures.h).
struct DisplaySettings {
    PixelAspect aspect = PixelAspect::four_by_three;
};

class Display {
  public:
    virtual ~Display() = default;

    // Called once by initgraph before anything else. Returns false, with one sentence in `why`,
    // when this back end cannot run here; nothing else is called then.
    virtual bool open(const std::string& title, std::string& why) = 0;

    // False for a back end that shows nothing: the screen model then spares composing pictures
    // for it, and present is never called.
    virtual bool shows_pictures() const { return true; }

    // Called by getch when it is about to wait and the picture differs from the one handed over
    // last: at most once per key wait, never between the program's drawing calls; and by
    // closegraph for a display that keeps its picture. The references are valid only during the
    // call: keep a copy for redraws of your own (expose, resize).
    virtual void present(const ShownPicture& picture) = 0;

    // True for a back end that stays visible after close (the page): closegraph hands it the
    // program's final picture first. One that goes away at close is spared that picture.
    virtual bool keeps_picture_after_close() const { return false; }

    // Called by getch when no key is queued. Blocks without using the CPU until at least one code
    // has been pushed onto `keys`, or something else in WaitResult happens.
    virtual WaitResult wait_for_key(KeyQueue& keys, std::string& why) = 0;

    // The same, but gives up with WaitResult::timed_out, nothing pushed, once `timeout_ms` has
    // passed without a key: a key script types its next key then. A back end that hears no user
    // just lets the time pass.
    virtual WaitResult wait_for_key_or_timeout(KeyQueue&, std::string&, int timeout_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return WaitResult::timed_out;
    }

    // After WaitResult::signalled: the signal that came.
    virtual int ending_signal() const { return 0; }

    // Called once by closegraph, or before the process ends on any WaitResult but key. Gives the
    // window or terminal back as it was before open.
    virtual void close() = 0;

    // Where the user's PrintScreen and recordings go, set by the session once the display is
    // open; it outlives the display.
    void use_captures(Captures& captures) { captures_ = &captures; }

  protected:
    // Null until the session set it.
    Captures* captures() const { return captures_; }

  private:
    Captures* captures_ = nullptr;
};

// A maker returns nullptr, with the reason in `why`, when its back end is not built into this
// program (the browser build has only the browser's, the host build all but that one). Otherwise
// it returns a display and leaves `why` as it is; whether the back end can run here is for its
// open to say.
std::unique_ptr<Display> make_headless_display(const DisplaySettings& settings, std::string& why);
std::unique_ptr<Display> make_window_display(const DisplaySettings& settings, std::string& why);
std::unique_ptr<Display> make_terminal_display(const DisplaySettings& settings, std::string& why);
std::unique_ptr<Display> make_browser_display(const DisplaySettings& settings, std::string& why);

// True when a window system is named in the environment (the window may still fail to open).
bool window_system_available();

enum class DisplayChoice { automatic, window, terminal, headless };

// Opens the page where it is built; elsewhere the back end `choice` names or, when it is
// automatic, the window where a window system can be opened, else the terminal where standard
// input and output are terminals.
// Returns nullptr, with a sentence in `why` that says what to do, when there is none.
std::unique_ptr<Display> open_display(const std::string& title, DisplayChoice choice,
                                      const DisplaySettings& settings, std::string& why);

}  // namespace wirebox
