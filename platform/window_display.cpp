// The window back end, on SDL2: the picture at 4:3 and sharp, host keys turned into key codes.
#include <SDL.h>
#include <fcntl.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "cp866.h"
#include "display.h"
#include "window_capture.h"
#include "window_keys.h"
#include "window_layout.h"
#include "window_pixels.h"

namespace wirebox {
namespace {

// Xlib ends the process when its connection to the X server breaks. Every call into SDL runs
// under `guarded`, and the handler jumps back there instead, so that the core can report a lost
// display. Nothing between the jump and its target may have a destructor to run: guarded code
// keeps no strings or containers alive across SDL calls.
std::jmp_buf* connection_guard = nullptr;
// Set by on_x_connection_broken and not cleared again: from then on `guarded` runs no body.
bool connection_lost = false;
std::string lost_reason = "the connection to the window system was lost";

// Installs the handler when SDL talks to an X server; defined at the end of this file, apart
// from the rest, because Xlib's header defines many macros.
void watch_x_connection();

// Runs `body` and returns true, or returns false when the connection was lost before or during it.
// `outer` does not change after setjmp, so it still holds its value after the jump, and a nested
// call hands the guard back to the one around it.
template <typename Body>
bool guarded(Body&& body) {
    if (connection_lost) {
        return false;
    }
    std::jmp_buf target;
    std::jmp_buf* const outer = connection_guard;
    if (setjmp(target) != 0) {
        connection_guard = outer;
        return false;
    }
    connection_guard = &target;
    body();
    connection_guard = outer;
    return true;
}

// Owns the window, the renderer, the textures and a copy of the picture, `shown_`. `present`
// replaces the copy, `upload` writes it into `source_`, and `draw` puts that on the window; an
// exposed or resized window is thus redrawn without asking the caller. The private methods that
// call SDL do not guard themselves: they must be called from inside `guarded`.
class WindowDisplay final : public Display {
  public:
    bool open(const std::string& title, std::string& why) override {
        program_ = title;
        aspect_ =
            pixel_aspect_from(std::getenv("WIREBOX_ASPECT")).value_or(PixelAspect::four_by_three);
        // Only window systems: SDL's fallbacks (offscreen, the console's frame buffer) would open
        // no window anyone sees. SDL_VIDEODRIVER, when set, still decides.
        std::string drivers;
        // With both variables set the list is "x11,wayland", which SDL tries in that order. A
        // variable set to nothing counts as unset.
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
        // A broken connection must come back as an error from a write, not as SIGPIPE.
        saved_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
        const char* failed = nullptr;
        // A jump out of `start` leaves `failed` null, so the test below needs connection_lost as
        // well.
        guarded([&] { failed = start(title.c_str()); });
        if (failed != nullptr || connection_lost) {
            // Put together before `close`, whose SDL calls could replace the error text.
            why = std::string("no window could be opened: ") + (failed ? failed : "") +
                  (failed ? ": " : "") + (connection_lost ? lost_reason.c_str() : SDL_GetError());
            close();
            return false;
        }
        return true;
    }

    void present(const ShownPicture& picture) override {
        // Copied outside the guard, so the copy is current even when nothing can be drawn. A
        // connection lost here is not reported by `present`; the next wait_for_key returns
        // display_lost.
        shown_ = picture.composed;
        guarded([&] {
            upload();
            draw();
        });
    }

    // `handle` answers `key` for whatever does not close the window, so that result alone does not
    // end the loop: the queue must hold a code too. A resize or a lone Shift leaves it empty, and
    // the wait goes on.
    WaitResult wait_for_key(KeyQueue& keys, std::string& why) override {
        WaitResult result = WaitResult::key;
        bool waited = false;
        bool save_asked = false;
        for (;;) {
            const bool alive = guarded([&] {
                SDL_Event event;
                waited = SDL_WaitEvent(&event) == 1;
                if (waited) {
                    result = handle(event, keys, save_asked);
                }
            });
            if (!alive) {
                why = lost_reason;
                return WaitResult::display_lost;
            }
            if (!waited) {
                why = std::string("the window's events stopped: ") + SDL_GetError();
                return WaitResult::display_lost;
            }
            // Saved after the guard has ended, because save_picture keeps a string whose
            // destructor a jump would skip.
            if (save_asked) {
                save_asked = false;
                save_picture();
            }
            if (result != WaitResult::key || !keys.empty()) {
                return result;
            }
        }
    }

    // Can run twice, after a failed `open` and again from the destructor: what was released is set
    // to null or false. The textures go before the renderer, since SDL frees a renderer's textures
    // along with it and their pointers would then dangle.
    void close() override {
        guarded([&] {
            if (scaled_ != nullptr) {
                SDL_DestroyTexture(scaled_);
            }
            if (source_ != nullptr) {
                SDL_DestroyTexture(source_);
            }
            if (renderer_ != nullptr) {
                SDL_DestroyRenderer(renderer_);
            }
            if (window_ != nullptr) {
                SDL_DestroyWindow(window_);
            }
            if (video_started_) {
                SDL_Quit();
            }
        });
        // After a lost connection SDL's state is left as it was: the process is about to end.
        scaled_ = source_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        video_started_ = false;
        // Put back only after SDL's last writes to the connection. SIG_ERR means that no handler
        // is saved.
        if (saved_sigpipe_ != SIG_ERR) {
            std::signal(SIGPIPE, saved_sigpipe_);
            saved_sigpipe_ = SIG_ERR;
        }
    }

    ~WindowDisplay() override { close(); }

  private:
    // Returns what failed, or nullptr.
    const char* start(const char* title) {
        // Keeps SDL from asking an X11 window manager to switch compositing off for this window.
        // It has to be set before the window is created.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return "the video system did not start";
        }
        video_started_ = true;
        if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            const char* server = std::getenv("DISPLAY");
            // With DISPLAY at ":0" this reads "the connection to the X server :0 was lost". It is
            // composed now because the handler jumps away and can build no string.
            lost_reason = std::string("the connection to the X server ") +
                          (server != nullptr ? server : "") + " was lost";
            watch_x_connection();
        }
        // The size given here stays in force when SDL cannot tell the display's bounds.
        SDL_Rect desktop{0, 0, 640, 480};
        SDL_GetDisplayBounds(0, &desktop);
        const PixelSize size = default_window_size({desktop.w, desktop.h}, aspect_);
        window_ =
            SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width_px,
                             size.height_px, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) {
            return "the window was refused";
        }
        const PixelSize least = minimum_window_size(aspect_);
        SDL_SetWindowMinimumSize(window_, least.width_px, least.height_px);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) {
            return "no renderer could draw into the window";
        }
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, screen_width_px, screen_height_px);
        if (source_ == nullptr) {
            return "the picture's texture could not be made";
        }
        SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
        // Characters typed arrive as SDL_TEXTINPUT events, which SDL sends only while text input
        // is on.
        SDL_StartTextInput();
        shown_.fill(0);
        upload();
        draw();
        return nullptr;
    }

    WaitResult handle(const SDL_Event& event, KeyQueue& keys, bool& save_asked) {
        switch (event.type) {
            case SDL_QUIT:
                return WaitResult::closed_by_user;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    return WaitResult::closed_by_user;
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // No upload is needed: `source_` still holds the picture.
                    draw();
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // The textures went with the device: make them anew from our copy.
                forget_textures();
                source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, screen_width_px,
                                            screen_height_px);
                // The scale mode belongs to the texture, so the new one needs it again. `scaled_`
                // is left null for the next `draw` to make.
                SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
                upload();
                draw();
                break;
            case SDL_RENDER_TARGETS_RESET:
                // Only textures drawn into lost their content, and `draw` fills `scaled_` from
                // `source_` anew whenever it uses it.
                draw();
                break;
            case SDL_KEYUP:
                // Text events carry no modifiers, so those of the last key event are kept to judge
                // the text by.
                held_modifiers_ = event.key.keysym.mod;
                break;
            case SDL_KEYDOWN:
                held_modifiers_ = event.key.keysym.mod;
                key_down(event.key, keys, save_asked);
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
        // One character gives at most one code: U+0416 comes as two bytes of UTF-8 and is pushed
        // as 0x86.
        for (const char byte : utf8_to_cp866(utf8)) {
            keys.push(static_cast<uint8_t>(byte));
        }
    }

    void key_down(const SDL_KeyboardEvent& key, KeyQueue& keys, bool& save_asked) {
        const WindowKey mapped = map_key_press(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
        switch (mapped.kind) {
            case WindowKey::Kind::code:
                keys.push(mapped.value);
                break;
            case WindowKey::Kind::extended:
                keys.push_extended(mapped.value);
                break;
            case WindowKey::Kind::toggle_full_screen:
                // Without this test a key held down would flip the window back and forth.
                if (key.repeat == 0) {
                    // Read from the window rather than remembered. SDL_WINDOW_FULLSCREEN_DESKTOP
                    // contains the SDL_WINDOW_FULLSCREEN bit, so the test finds the mode set
                    // below.
                    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    draw();
                }
                break;
            case WindowKey::Kind::save_picture:
                // Only noted, as this runs inside the guard; wait_for_key does the saving. A key
                // held down asks once.
                save_asked = save_asked || key.repeat == 0;
                break;
            case WindowKey::Kind::none:
                break;
        }
    }

    // Saves the picture as it was handed over, not as enlarged in the window. A failure is only
    // printed, and the wait for a key continues.
    void save_picture() {
        std::string why;
        if (save_capture(AT_FDCWD, program_, std::time(nullptr), shown_, why).empty()) {
            std::fprintf(stderr, "wirebox: the picture was not saved: %s\n", why.c_str());
        }
    }

    void upload() {
        void* pixels = nullptr;
        int pitch_bytes = 0;
        // `source_` is null when it could not be made anew after a device reset. On either failure
        // the texture is left as it is.
        if (source_ == nullptr || SDL_LockTexture(source_, nullptr, &pixels, &pitch_bytes) != 0) {
            return;
        }
        // SDL gives the row length in bytes and may pad it, while the conversion counts pixels: a
        // pitch of 2560 is passed as 640.
        page_to_argb8888(shown_, static_cast<uint32_t*>(pixels),
                         static_cast<size_t>(pitch_bytes) / sizeof(uint32_t));
        SDL_UnlockTexture(source_);
    }

    // Draws the last picture handed over, at the window's current size, and shows it.
    void draw() {
        int width_px = 0;
        int height_px = 0;
        // Asked of the renderer in pixels, because on a high-density display the window's own size
        // can be smaller.
        if (SDL_GetRendererOutputSize(renderer_, &width_px, &height_px) != 0) {
            return;
        }
        const PictureLayout layout = layout_picture({width_px, height_px}, aspect_);
        const SDL_Rect shown{layout.shown.x_px, layout.shown.y_px, layout.shown.width_px,
                             layout.shown.height_px};
        // An inexact size is reached in two steps: by whole factors with nearest sampling, then to
        // the final size with linear sampling. Only the edges between enlarged pixels are blended,
        // so the picture stays sharp.
        SDL_Texture* enlarged = layout.exact ? nullptr : scaled_for(layout);
        if (enlarged != nullptr) {
            SDL_SetRenderTarget(renderer_, enlarged);
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            // Back to the window, or the clearing and copying below would go into the texture.
            SDL_SetRenderTarget(renderer_, nullptr);
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Blackens what the picture does not cover.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, enlarged != nullptr ? enlarged : source_, nullptr, &shown);
        SDL_RenderPresent(renderer_);
    }

    // The texture that holds the whole-number enlargement, made anew when the scale changes.
    // Null where the renderer cannot draw into textures; the picture is then scaled directly.
    SDL_Texture* scaled_for(const PictureLayout& layout) {
        if (scaled_ != nullptr && scaled_x_ == layout.scale_x && scaled_y_ == layout.scale_y) {
            return scaled_;
        }
        if (scaled_ != nullptr) {
            SDL_DestroyTexture(scaled_);
        }
        // When this fails `scaled_` is null, so the test at the top does not match and the next
        // inexact `draw` tries again.
        scaled_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              screen_width_px * layout.scale_x, screen_height_px * layout.scale_y);
        scaled_x_ = layout.scale_x;
        scaled_y_ = layout.scale_y;
        if (scaled_ != nullptr) {
            SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        }
        return scaled_;
    }

    void forget_textures() {
        if (scaled_ != nullptr) {
            SDL_DestroyTexture(scaled_);
        }
        if (source_ != nullptr) {
            SDL_DestroyTexture(source_);
        }
        scaled_ = source_ = nullptr;
        scaled_x_ = scaled_y_ = 0;
    }

    std::string program_;
    PixelAspect aspect_ = PixelAspect::four_by_three;
    // The copy that redrawing after a reset and saving start from.
    Page shown_{};
    bool video_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* scaled_ = nullptr;
    // The factors `scaled_` was made for; they mean nothing while it is null.
    int scaled_x_ = 0;
    int scaled_y_ = 0;
    uint16_t held_modifiers_ = 0;
    void (*saved_sigpipe_)(int) = SIG_ERR;
};

}  // namespace

// Leaves the reason untouched, since nothing is opened until `open` is called, which reports its
// own.
std::unique_ptr<Display> make_window_display(std::string&) {
    return std::make_unique<WindowDisplay>();
}

}  // namespace wirebox

#include <X11/Xlib.h>

namespace wirebox {
namespace {

// The flag is set before the jump, so that `guarded` already refuses further bodies when its
// caller looks. The jump leaves Xlib and SDL in the middle of a call, and for that reason SDL must
// not be entered again. The leading :: picks Xlib's Display over the class of that name in
// wirebox.
int on_x_connection_broken(::Display*) {
    connection_lost = true;
    if (connection_guard != nullptr) {
        std::longjmp(*connection_guard, 1);
    }
    return 0;  // outside any call of ours: Xlib ends the process as it always did
}

void watch_x_connection() {
    XSetIOErrorHandler(on_x_connection_broken);
}

}  // namespace
}  // namespace wirebox
