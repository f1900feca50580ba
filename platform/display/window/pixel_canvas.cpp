// The picture scaled on the CPU into the window's own pixels (on X: a shared-memory image).
#include <vector>

#include "display/window/canvas.h"
#include "display/window/scaler.h"

namespace wirebox {
namespace {

// Draws into the surface SDL keeps for the window, directly or through `converted_`. `stale_` asks
// for a full repaint, bars included; `drawn_` says that the surface has been filled once, so that
// an expose can present it again without scaling.
class PixelCanvas final : public WindowCanvas {
  public:
    PixelCanvas(SDL_Window* window, PixelAspect aspect) : window_(window), aspect_(aspect) {}

    void show(const Page& picture, PixelRect changed) override { draw(picture, changed); }

    void redraw(const Page& picture, bool resized) override {
        if (resized || !drawn_) {
            stale_ = true;
            // The empty rectangle does no harm: with `stale_` set the scaler replaces it by the
            // whole picture.
            draw(picture, {});
        } else {
            SDL_UpdateWindowSurface(window_);
        }
    }

  private:
    void draw(const Page& picture, PixelRect changed) {
        // Asked for at each draw, because SDL makes a new surface after a resize and the old
        // pointer is then invalid.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {
            return;
        }
        const PixelSize size{surface->w, surface->h};
        if (stale_ || surface != surface_ || !(size == size_)) {
            surface_ = surface;
            size_ = size;
            scaler_.set_layout(size, layout_picture(size, aspect_));
            // Stays set if the lock below fails, so the next draw still repaints everything.
            stale_ = true;
        }
        // The scaler writes 0xAARRGGBB; a window of another format gets it converted.
        const bool direct = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                            surface->format->format == SDL_PIXELFORMAT_RGB888;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            return;
        }
        uint32_t* out = static_cast<uint32_t*>(surface->pixels);
        // SDL gives the pitch in bytes and the scaler counts pixels: 2560 bytes are 640 pixels.
        size_t pitch_px = static_cast<size_t>(surface->pitch) / sizeof(uint32_t);
        if (!direct) {
            converted_.resize(static_cast<size_t>(size.width_px) * size.height_px);
            out = converted_.data();
            pitch_px = static_cast<size_t>(size.width_px);
        }
        // With a partial change just the returned rectangle of `out` is fresh, so the conversion
        // and the window update below are confined to it.
        const PixelRect drawn = scaler_.draw(picture, changed, stale_, out, pitch_px);
        if (!direct && drawn.width_px > 0 && drawn.height_px > 0) {
            // An index in pixels: for x 20, y 10 and a pitch of 640 it is 6420. The target address
            // below is counted in bytes, with the surface's own pitch and pixel size.
            const size_t from = static_cast<size_t>(drawn.y_px) * pitch_px + drawn.x_px;
            SDL_ConvertPixels(drawn.width_px, drawn.height_px, SDL_PIXELFORMAT_ARGB8888, out + from,
                              static_cast<int>(pitch_px * sizeof(uint32_t)),
                              surface->format->format,
                              static_cast<uint8_t*>(surface->pixels) + drawn.y_px * surface->pitch +
                                  drawn.x_px * surface->format->BytesPerPixel,
                              surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        // Cleared after a finished draw, not on the early returns above, which leave the repaint
        // due.
        stale_ = false;
        drawn_ = true;
        if (drawn.width_px > 0 && drawn.height_px > 0) {
            const SDL_Rect rect{drawn.x_px, drawn.y_px, drawn.width_px, drawn.height_px};
            SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        }
    }

    SDL_Window* window_;
    PixelAspect aspect_;
    // Kept for comparison with the next surface and not read through; SDL owns it.
    SDL_Surface* surface_ = nullptr;
    PixelSize size_;
    PictureScaler scaler_;
    std::vector<uint32_t> converted_;
    bool stale_ = true;
    bool drawn_ = false;
};

}  // namespace

std::unique_ptr<WindowCanvas> make_pixel_canvas(SDL_Window* window, PixelAspect aspect,
                                                std::string& why) {
    // Tried here so that a failure reaches the caller as `why` instead of as a window that stays
    // empty.
    if (SDL_GetWindowSurface(window) == nullptr) {
        why = std::string("the window gave no pixels to draw into: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<PixelCanvas>(window, aspect);
}

}  // namespace wirebox
