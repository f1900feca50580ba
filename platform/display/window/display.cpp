// The window back end, on SDL2: the picture at 4:3 and sharp, host keys turned into key codes.
#include "display/display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "captures/captures.h"
#include "display/window/canvas.h"
#include "display/window/compose/reduced_compose.h"
#include "display/window/connection.h"
#include "display/window/keys.h"
#include "display/window/layout.h"
#include "display/window/scaler.h"
#include "display/window/signals.h"
#include "display/window/title.h"
#include "display/window/x11.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

// How long the title tells what PrintScreen did.
constexpr uint64_t title_note_ms = 2000;

uint64_t now_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

class WindowDisplay final : public Display {
  public:
    explicit WindowDisplay(const DisplaySettings& settings) : settings_(settings) {}

    bool open(const std::string& program, std::string& why) override {
        program_ = program;
        title_ = window_title(program);
        // Only window systems: SDL's fallbacks (offscreen, the console's frame buffer) would open
        // no window anyone sees. SDL_VIDEODRIVER, when set, still decides.
        std::string drivers;
        for (const auto& [variable, driver] :
             {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') {
                drivers += drivers.empty() ? driver : std::string(",") + driver;
            }
        }
        if (drivers.empty()) {
            why = "no window could be opened: DISPLAY and WAYLAND_DISPLAY are unset";
            return false;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
        // The signals end the program at its next key wait (signals.h), not after the keys
        // queued before them, as SDL's own handlers would.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window's own pixels stay plain memory: SDL would otherwise back them with OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // A broken connection must come back as an error from a write, not as SIGPIPE.
        saved_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
        watch_x(on_connection_broken);
        connection_lost = false;
        why.clear();
        {
            const ReducedCompose compose;
            guarded([&] { start(why); });
        }
        if (!why.empty() || connection_lost) {
            why = "no window could be opened: " + (connection_lost ? lost_reason : why);
            close();
            return false;
        }
        return true;
    }

    void present(const ShownPicture& picture) override {
        // The session says what changed since the last picture, which shown_ holds elsewhere.
        const PageArea area = drawn_ ? picture.changed : PageArea::whole();
        const size_t width = static_cast<size_t>(area.right - area.left + 1);
        for (int y = area.top; y <= area.bottom; ++y) {
            const size_t row = static_cast<size_t>(y) * screen_width_px + area.left;
            std::memcpy(shown_.data() + row, picture.with_console.data() + row, width);
        }
        const PixelRect changed{area.left, area.top, area.right - area.left + 1,
                                area.bottom - area.top + 1};
        drawn_ = true;
        guarded([&] { canvas_->show(shown_, changed); });
    }

    WaitResult wait_for_key(KeyQueue& keys, std::string& why) override {
        return wait(keys, why, 0);
    }

    WaitResult wait_for_key_or_timeout(KeyQueue& keys, std::string& why, int timeout_ms) override {
        return wait(keys, why, now_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0)));
    }

    int ending_signal() const override { return signals_.caught(); }

    void close() override {
        // The file is whole already; this gives its last picture its time.
        if (captures() != nullptr) {
            captures()->stop_recording();
        }
        signals_.stop();
        x_stop_wakeup();
        // SDL would wait for news of a destroyed window that never comes: like a lost
        // connection, it is left as it is, with the process about to end.
        const bool window_gone = x_window_gone(nullptr);
        guarded([&] {
            if (window_gone) {
                return;
            }
            if (canvas_ != nullptr) {
                canvas_->release();
            }
            if (window_ != nullptr) {
                SDL_DestroyWindow(window_);
                // Errors about the window, once it is gone, go to our handler, not Xlib's.
                x_sync();
            }
            if (video_started_) {
                SDL_Quit();
            }
        });
        canvas_.reset();
        window_ = nullptr;
        video_started_ = false;
        unwatch_x();
        if (saved_sigpipe_ != SIG_ERR) {
            std::signal(SIGPIPE, saved_sigpipe_);
            saved_sigpipe_ = SIG_ERR;
        }
        // A signal that came after the last key wait still ends the program by it.
        if (signals_.caught() != 0 && !signal_reported_) {
            signal_reported_ = true;
            std::raise(signals_.caught());
        }
    }

    ~WindowDisplay() override { close(); }

  private:
    // Until a key, or something else in WaitResult; with `key_deadline_ms` (not 0) also until
    // then.
    WaitResult wait(KeyQueue& keys, std::string& why, uint64_t key_deadline_ms) {
        WaitResult result = WaitResult::key;
        bool save_asked = false;
        bool record_asked = false;
        if (recording_titled_ && !captures()->recording()) {
            // It stopped by itself with the picture just handed over: no longer "recording", and
            // the next Ctrl+PrintScreen starts.
            recording_titled_ = false;
            title_ =
                window_title_after_stopped_recording(program_, captures()->recording_failure());
            guarded([&] { set_title(title_); });
        }
        for (;;) {
            if (signals_.caught() != 0) {
                signal_reported_ = true;
                return WaitResult::signalled;
            }
            if (x_window_gone(nullptr)) {
                why = "another program destroyed the window";
                return WaitResult::display_lost;
            }
            Waited waited = Waited::nothing;
            // The first of the title note's end and the key deadline, if any.
            const uint64_t until_ms = note_until_ms_ == 0 ? key_deadline_ms
                                      : key_deadline_ms == 0
                                          ? note_until_ms_
                                          : std::min(note_until_ms_, key_deadline_ms);
            const bool alive = guarded([&] {
                SDL_Event event;
                waited = Waited::event;
                if (SDL_PollEvent(&event) != 1) {
                    const uint64_t now = now_ms();
                    const int left_ms = until_ms == 0     ? -1
                                        : now >= until_ms ? 0
                                                          : static_cast<int>(until_ms - now);
                    waited = wait_for_event(event, left_ms);
                }
                if (waited == Waited::event) {
                    x_window_gone(&event);
                    result = handle(event, keys, save_asked, record_asked);
                }
            });
            if (!alive) {
                why = lost_reason;
                return WaitResult::display_lost;
            }
            if (waited == Waited::timed_out) {
                if (note_until_ms_ != 0 && now_ms() >= note_until_ms_) {
                    note_until_ms_ = 0;
                    guarded([&] { set_title(title_); });
                }
                if (key_deadline_ms != 0 && now_ms() >= key_deadline_ms) {
                    return WaitResult::timed_out;
                }
                continue;
            }
            if (waited == Waited::stopped) {
                why = std::string("the window's events stopped: ") + SDL_GetError();
                return WaitResult::display_lost;
            }
            if (waited == Waited::nothing) {
                continue;
            }
            if (save_asked) {
                save_asked = false;
                save_picture();
            }
            if (record_asked) {
                record_asked = false;
                toggle_recording();
            }
            if (result != WaitResult::key || !keys.empty()) {
                return result;
            }
        }
    }

    // What a wait for the window system ended with: an event; nothing, woken by a signal or by
    // news that made no event; the time up; or SDL's events stopped for good.
    enum class Waited { event, nothing, timed_out, stopped };

    // Sleeps until the window system has news, at most `left_ms` (forever when negative); an
    // event goes into `event`. On X the wait is ours: SDL's own sends itself a message through
    // the server for each event it queues while it waits, and reads it back, several times a key.
    static Waited wait_for_event(SDL_Event& event, int left_ms) {
        if (left_ms == 0) {
            return Waited::timed_out;
        }
        switch (x_wait_for_events(left_ms)) {
            case 1:
                return SDL_PollEvent(&event) == 1 ? Waited::event : Waited::nothing;
            case 0:
                return left_ms > 0 ? Waited::timed_out : Waited::nothing;
            default:
                break;
        }
        if ((left_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, left_ms)) == 1) {
            return Waited::event;
        }
        return left_ms > 0 ? Waited::timed_out : Waited::stopped;
    }

    // Leaves the reason in `why` when something failed.
    void start(std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("the video system did not start: ") + SDL_GetError();
            return;
        }
        video_started_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0) {
            why = std::string("SDL's video driver \"") + driver +
                  "\" shows nothing; unset SDL_VIDEODRIVER or set it to x11 or wayland";
            return;
        }
        if (SDL_strcmp(driver, "x11") == 0) {
            const char* server = std::getenv("DISPLAY");
            lost_reason = std::string("the connection to the X server ") +
                          (server != nullptr ? server : "") + " was lost";
        }
        const DrawingChoice drawing =
            choose_drawing(std::getenv("SDL_RENDER_DRIVER"), gpu_available());
        SDL_Rect desktop{0, 0, 640, 480};
        SDL_GetDisplayBounds(0, &desktop);
        const PixelSize size = default_window_size({desktop.w, desktop.h}, settings_.aspect);
        // Made for OpenGL from the start where the renderer needs it, so that it is not made again
        // (and mapped twice) when the renderer comes. Shown once its title is set: SDL spells
        // only ASCII titles without leaking on X.
        const uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                               (drawing.opengl_window ? SDL_WINDOW_OPENGL : 0);
        window_ = SDL_CreateWindow(program_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width_px, size.height_px, flags);
        if (window_ == nullptr) {
            why = std::string("the window was refused: ") + SDL_GetError();
            return;
        }
        const PixelSize least = minimum_window_size(settings_.aspect);
        SDL_SetWindowMinimumSize(window_, least.width_px, least.height_px);
        watch_x_window(window_);
        set_title(title_);
        SDL_ShowWindow(window_);
        canvas_ = drawing.renderer ? make_renderer_canvas(window_, settings_.aspect, why)
                                   : make_pixel_canvas(window_, settings_.aspect, why);
        if (canvas_ == nullptr) {
            return;
        }
        // Some renderers have SDL make the window again (OpenGL ES, or the one SDL falls back to
        // from a name it does not know): watch and title the X window that is there now.
        watch_x_window(window_);
        set_title(title_);
        if (!signals_.start(waker())) {
            why = "no way to hear of SIGINT and SIGTERM";
            return;
        }
        SDL_StartTextInput();
    }

    // What wakes the wait for a caught signal. The event of either kind means nothing by
    // itself: the wait looks at the signals each time it wakes.
    std::function<void()> waker() {
        if (x_start_wakeup()) {
            return x_wake;
        }
        const uint32_t wake_event = SDL_RegisterEvents(1);
        if (wake_event == static_cast<uint32_t>(-1)) {
            return {};
        }
        return [wake_event] {
            SDL_Event event{};
            event.type = wake_event;
            SDL_PushEvent(&event);
        };
    }

    WaitResult handle(const SDL_Event& event, KeyQueue& keys, bool& save_asked,
                      bool& record_asked) {
        switch (event.type) {
            case SDL_QUIT:
                return WaitResult::closed_by_user;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    return WaitResult::closed_by_user;
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    canvas_->redraw(shown_, false);
                } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    canvas_->redraw(shown_, true);
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                canvas_->device_reset(shown_);
                break;
            case SDL_RENDER_TARGETS_RESET:
                canvas_->redraw(shown_, true);
                break;
            case SDL_KEYUP:
                held_modifiers_ = event.key.keysym.mod;
                break;
            case SDL_KEYDOWN:
                held_modifiers_ = event.key.keysym.mod;
                key_down(event.key, keys, save_asked, record_asked);
                break;
            case SDL_TEXTINPUT:
                if (text_is_for_program(held_modifiers_)) {
                    push_text(event.text.text, keys);
                }
                break;
            default:
                break;
        }
        return WaitResult::key;
    }

    // Its string is gone before the next call into SDL.
    static void push_text(const char* utf8, KeyQueue& keys) {
        for (const char byte : utf8_to_cp866(utf8)) {
            keys.push(static_cast<uint8_t>(byte));
        }
    }

    void key_down(const SDL_KeyboardEvent& key, KeyQueue& keys, bool& save_asked,
                  bool& record_asked) {
        const WindowKey mapped = map_key_press(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
        switch (mapped.kind) {
            case WindowKey::Kind::code:
                keys.push(mapped.value);
                break;
            case WindowKey::Kind::extended:
                keys.push_extended(mapped.value);
                break;
            case WindowKey::Kind::toggle_full_screen:
                if (key.repeat == 0) {
                    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case WindowKey::Kind::save_picture:
                save_asked = save_asked || key.repeat == 0;
                break;
            case WindowKey::Kind::toggle_recording:
                record_asked = record_asked || key.repeat == 0;
                break;
            case WindowKey::Kind::none:
                break;
        }
    }

    // The title says for a moment what became of it.
    void save_picture() {
        const std::string note = captures()->save_picture().words;
        guarded([&] { set_title(note); });
        note_until_ms_ = now_ms() + title_note_ms;
    }

    // Ctrl+PrintScreen: the title says "recording" while it runs, and for a moment what became
    // of it.
    void toggle_recording() {
        Captures& captures = *this->captures();
        const std::string note = captures.recording() ? captures.stop_recording().words
                                                      : captures.start_recording().words;
        recording_titled_ = captures.recording();
        title_ = window_title(program_, recording_titled_);
        guarded([&] { set_title(note.empty() ? title_ : note); });
        note_until_ms_ = note.empty() ? 0 : now_ms() + title_note_ms;
    }

    // On X, SDL sets no title that the C locale cannot spell (the dash): Xlib is told directly.
    void set_title(const std::string& title) {
        if (!x_set_title(title.c_str())) {
            SDL_SetWindowTitle(window_, title.c_str());
        }
    }

    std::string program_;
    std::string title_;
    const DisplaySettings settings_;
    // The title says "recording".
    bool recording_titled_ = false;
    Page shown_{};
    bool drawn_ = false;
    bool video_started_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowCanvas> canvas_;
    EndingSignals signals_;
    bool signal_reported_ = false;
    uint64_t note_until_ms_ = 0;
    uint16_t held_modifiers_ = 0;
    void (*saved_sigpipe_)(int) = SIG_ERR;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const DisplaySettings& settings, std::string&) {
    return std::make_unique<WindowDisplay>(settings);
}

}  // namespace wirebox
