// Shows the picture in the page's canvas and takes its keyboard events. getch suspends the
// program (Asyncify) on a promise that the next key event fulfils, so the page is idle while a
// program waits. The page side is display.js, linked into every program.
#include "display/display.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "captures/captures.h"
#include "display/browser/console_text.h"
#include "display/browser/keys.h"
#include "pixels/palette_pixels.h"

namespace wirebox {
namespace {

// Codes handed across the boundary: a plain code as it is, an extended key as this bit with its
// scan code, and the page's request to end the program.
constexpr int extended_bit = 0x100;
constexpr int no_code = -1;
constexpr int program_stopped = -2;
constexpr int timed_out = -3;
constexpr int no_timeout = -1;

EM_JS(int, wirebox_browser_open, (const char* title),
      { return Module.wireboxScreen.open(UTF8ToString(title)) ? 1 : 0; });
EM_JS(void, wirebox_browser_present, (const uint8_t* rgba),
      { Module.wireboxScreen.present(rgba); });
EM_JS(void, wirebox_browser_console_text, (const char* text),
      { Module.wireboxScreen.consoleText(UTF8ToString(text)); });
// The one import that suspends the program. `timeout_ms` of -1 waits for a key however long.
EM_ASYNC_JS(int, wirebox_browser_next_key, (int timeout_ms),
            { return await Module.wireboxScreen.nextKey(timeout_ms); });
EM_JS(void, wirebox_browser_close, (const char* picture_path),
      { Module.wireboxScreen.close(UTF8ToString(picture_path)); });

constexpr const char* picture_path = "/picture.png";
// The page reads them, and downloads them under names of its own.
constexpr CaptureFiles page_files{picture_path, "/recording.gif"};

class BrowserDisplay;
BrowserDisplay* shown = nullptr;
// The program ended while it recorded, which completed the file.
bool recording_ended_with_program = false;

class BrowserDisplay final : public Display {
  public:
    bool open(const std::string& title, std::string& why) override {
        if (wirebox_browser_open(title.c_str()) == 0) {
            why = "the page has no canvas for the picture";
            return false;
        }
        shown = this;
        return true;
    }

    void present(const ShownPicture& picture) override {
        page_to_pixels(picture.with_console, ChannelOrder::rgba, rgba_.data(), screen_width_px * 4);
        wirebox_browser_present(rgba_.data());
        // The page reads the message line out, so it hears of each new text once.
        std::string text = console_text(picture.console);
        if (text != console_text_) {
            console_text_ = std::move(text);
            wirebox_browser_console_text(console_text_.c_str());
        }
    }

    // The canvas and Save picture go on showing the screen after the program ends.
    bool keeps_picture_after_close() const override { return true; }

    WaitResult wait_for_key(KeyQueue& keys, std::string&) override {
        return take(wirebox_browser_next_key(no_timeout), keys);
    }

    WaitResult wait_for_key_or_timeout(KeyQueue& keys, std::string&, int timeout_ms) override {
        return take(wirebox_browser_next_key(timeout_ms < 0 ? 0 : timeout_ms), keys);
    }

    static WaitResult take(int code, KeyQueue& keys) {
        if (code == program_stopped) {
            return WaitResult::closed_by_user;
        }
        if (code == timed_out) {
            return WaitResult::timed_out;
        }
        if ((code & extended_bit) != 0) {
            keys.push_extended(static_cast<uint8_t>(code));
        } else {
            keys.push(static_cast<uint8_t>(code));
        }
        return WaitResult::key;
    }

    // The last picture stays in the canvas, and its PNG with the page, after the program ends;
    // a recording is completed.
    void close() override {
        const bool was_recording = captures()->recording();
        recording_ended_with_program = stop_recording() && was_recording;
        const bool saved = save_picture();
        wirebox_browser_close(saved ? picture_path : "");
        shown = nullptr;
    }

    // The same picture as the window's PrintScreen.
    bool save_picture() const { return captures()->save_picture(page_files).done; }

    // From the picture shown now on, into the page's file; false when it cannot be written.
    bool start_recording() { return captures()->start_recording(page_files).done; }

    // Whether the page's file holds a whole recording now.
    bool stop_recording() { return captures()->stop_recording().done; }

  private:
    std::string console_text_;
    std::array<uint8_t, screen_width_px * screen_height_px * 4> rgba_{};
};

}  // namespace

std::unique_ptr<Display> make_browser_display(const DisplaySettings&, std::string&) {
    return std::make_unique<BrowserDisplay>();
}

}  // namespace wirebox

extern "C" {

// Called by the page for each keydown, also while the program is suspended in getch; it only
// reads the table.
EMSCRIPTEN_KEEPALIVE int wirebox_browser_key(const char* code, const char* key, int modifiers) {
    using wirebox::KeyCode;
    const KeyCode got = wirebox::browser_key(code, key, modifiers);
    switch (got.kind) {
        case KeyCode::Kind::plain:
            return got.value;
        case KeyCode::Kind::extended:
            return wirebox::extended_bit | got.value;
        default:
            return wirebox::no_code;
    }
}

// Writes the shown picture to picture_path; false when no program shows one or writing failed.
EMSCRIPTEN_KEEPALIVE int wirebox_browser_save_picture() {
    return wirebox::shown != nullptr && wirebox::shown->save_picture() ? 1 : 0;
}

// 1 when the pictures shown from now on go into /recording.gif; 0 when no program shows any or
// the file cannot be written. A recording that runs already starts again.
EMSCRIPTEN_KEEPALIVE int wirebox_browser_record_start(void) {
    return wirebox::shown != nullptr && wirebox::shown->start_recording() ? 1 : 0;
}

// 1 when /recording.gif is complete: stopped now, or when the program ended while recording.
EMSCRIPTEN_KEEPALIVE int wirebox_browser_record_stop(void) {
    if (wirebox::shown != nullptr) {
        return wirebox::shown->stop_recording() ? 1 : 0;
    }
    return wirebox::recording_ended_with_program ? 1 : 0;
}
}
