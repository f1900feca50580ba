// The picture drawn by an SDL renderer: uploaded as a texture, enlarged by whole numbers with
// nearest sampling into a second texture, then fitted with linear filtering.
#include "display/window/canvas.h"
#include "display/window/scaler.h"

namespace wirebox {
namespace {

// Takes over the renderer and the source texture it is given, and frees them in release(). show()
// uploads the page and draws; redraw() draws again from the source texture, which keeps the last
// upload. Both textures belong to the renderer and cannot outlive it.
class RendererCanvas final : public WindowCanvas {
  public:
    RendererCanvas(SDL_Renderer* renderer, SDL_Texture* source, PixelAspect aspect)
        : renderer_(renderer), aspect_(aspect), source_(source) {}

    void release() override {
        // A second call does nothing. The textures go first, because destroying a renderer frees
        // its textures and their pointers would then dangle.
        if (renderer_ != nullptr) {
            forget_textures();
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }

    // The changed rectangle is not used: the whole page is uploaded each time.
    void show(const Page& picture, PixelRect) override {
        upload(picture);
        draw();
    }

    void redraw(const Page&, bool) override { draw(); }

    void device_reset(const Page& picture) override {
        // After a device reset the old textures are of no use, so they are made anew and filled
        // from the page. If the source cannot be made it stays null, and upload() and draw()
        // return at once.
        forget_textures();
        source_ = make_source(renderer_);
        show(picture, {});
    }

    // Static, so that the factory can make the texture, and report a failure, before a canvas
    // exists.
    static SDL_Texture* make_source(SDL_Renderer* renderer) {
        SDL_Texture* source =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              screen_width_px, screen_height_px);
        if (source != nullptr) {
            // Nearest sampling turns each source pixel into a solid block when it is enlarged by
            // whole numbers.
            SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
        }
        return source;
    }

  private:
    void upload(const Page& picture) {
        void* pixels = nullptr;
        int pitch_bytes = 0;
        if (source_ == nullptr || SDL_LockTexture(source_, nullptr, &pixels, &pitch_bytes) != 0) {
            return;
        }
        // Locked memory need not hold the earlier pixels, so the full page is written. The rows
        // are `pitch_bytes` apart, which may be more than their width needs.
        page_to_pixels(picture, window_channel_order, static_cast<uint8_t*>(pixels),
                       static_cast<size_t>(pitch_bytes));
        SDL_UnlockTexture(source_);
    }

    void draw() {
        int width_px = 0;
        int height_px = 0;
        if (source_ == nullptr ||
            SDL_GetRendererOutputSize(renderer_, &width_px, &height_px) != 0) {
            return;
        }
        const PictureLayout layout = layout_picture({width_px, height_px}, aspect_);
        const SDL_Rect shown{layout.shown.x_px, layout.shown.y_px, layout.shown.width_px,
                             layout.shown.height_px};
        // An exact layout needs no linear fit: the source goes straight to its rectangle with
        // nearest sampling.
        SDL_Texture* enlarged = layout.exact ? nullptr : scaled_for(layout);
        if (enlarged != nullptr) {
            SDL_SetRenderTarget(renderer_, enlarged);
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            // Back to the window; otherwise the clear and the final copy would land in the
            // texture.
            SDL_SetRenderTarget(renderer_, nullptr);
        }
        // The back buffer is undefined after a present, so each frame is cleared and drawn in
        // full; the black stays visible as the bars around the picture.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, enlarged != nullptr ? enlarged : source_, nullptr, &shown);
        SDL_RenderPresent(renderer_);
    }

    // The texture that holds the whole-number enlargement, made anew when the scale changes.
    // Null where the renderer cannot draw into textures; the picture is then scaled directly.
    SDL_Texture* scaled_for(const PictureLayout& layout) {
        // A null texture does not count as a match, so a failed creation is tried again at the
        // next draw.
        if (scaled_ != nullptr && scaled_x_ == layout.scale_x && scaled_y_ == layout.scale_y) {
            return scaled_;
        }
        if (scaled_ != nullptr) {
            SDL_DestroyTexture(scaled_);
        }
        // With scales 2 and 3 this is twice as wide and three times as high as the source, so the
        // copy into it has no uneven pixels.
        scaled_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              screen_width_px * layout.scale_x, screen_height_px * layout.scale_y);
        scaled_x_ = layout.scale_x;
        scaled_y_ = layout.scale_y;
        if (scaled_ != nullptr) {
            // The second copy, from this texture to the window, is the one that smooths.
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
        // Null pointers make upload() and draw() skip their work, and keep a texture from being
        // destroyed twice.
        scaled_ = source_ = nullptr;
        scaled_x_ = scaled_y_ = 0;
    }

    SDL_Renderer* renderer_;
    PixelAspect aspect_;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* scaled_ = nullptr;
    int scaled_x_ = 0;
    int scaled_y_ = 0;
};

}  // namespace

// Returns null with `why` filled when the renderer or the source texture cannot be made; on
// success both pass to the canvas.
std::unique_ptr<WindowCanvas> make_renderer_canvas(SDL_Window* window, PixelAspect aspect,
                                                   std::string& why) {
    // The canvas is made after the last call into SDL: a connection lost in one jumps past
    // this frame.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        why = std::string("no renderer could draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Texture* source = RendererCanvas::make_source(renderer);
    if (source == nullptr) {
        // The error text is taken before the renderer is destroyed, as that call into SDL could
        // replace it.
        why = std::string("the picture's texture could not be made: ") + SDL_GetError();
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<RendererCanvas>(renderer, source, aspect);
}

}  // namespace wirebox
