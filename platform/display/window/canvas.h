// What draws the picture into the window. Where a GPU draws, an SDL renderer does the two scaling
// passes; elsewhere the CPU scales straight into the window's own pixels, which costs less than
// the same passes through software OpenGL and loads no OpenGL at all.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "display/window/layout.h"
#include "pixels/page.h"

namespace wirebox {

class WindowCanvas {
  public:
    virtual ~WindowCanvas() = default;
    // Draws `picture`; only `changed` (source pixels) differs from the picture drawn last.
    virtual void show(const Page& picture, PixelRect changed) = 0;
    // Draws the last picture again: the window was uncovered, or resized.
    virtual void redraw(const Page& picture, bool resized) = 0;
    // The renderer lost its textures (a GPU reset).
    virtual void device_reset(const Page& picture) { redraw(picture, true); }
    // Gives back what SDL made for it. Destroying a canvas calls nothing in SDL, so that it is
    // safe once SDL is beyond use (the connection or the window is gone): this is called first,
    // under the connection's guard, while SDL still is.
    virtual void release() {}
};

struct DrawingChoice {
    bool renderer = false;       // an SDL renderer; else the window's own pixels
    bool opengl_window = false;  // the renderer needs the window made for OpenGL
};

// SDL_RENDER_DRIVER, when set, names the renderer; else a GPU gets SDL's OpenGL renderer.
DrawingChoice choose_drawing(const char* render_driver, bool gpu);

// True when a GPU can draw for this process: a render node it may open, a local display, and
// no request for software OpenGL.
bool gpu_available();

// Nullptr, with the reason in `why`, when the canvas cannot draw into `window`.
std::unique_ptr<WindowCanvas> make_pixel_canvas(SDL_Window* window, PixelAspect aspect,
                                                std::string& why);
std::unique_ptr<WindowCanvas> make_renderer_canvas(SDL_Window* window, PixelAspect aspect,
                                                   std::string& why);

}  // namespace wirebox
