// The connection to the X server lost while a canvas draws: the guard hears of it, and the
// canvas goes without a call into SDL, which would end the process from Xlib.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "display/window/canvas.h"
#include "display/window/connection.h"
#include "display/window/x11.h"
#include "x_desktop.h"
// After the rest: Xlib's headers, which SDL's brings, define macros such as None and Bool.
#include <SDL_syswm.h>

namespace wirebox {
namespace {

enum Outcome { whole = 0, no_window = 10, no_canvas, first_picture_lost, loss_unheard };

// Runs in a process of its own, as SDL is beyond use afterwards.
Outcome draw_across_a_cut(bool renderer) {
    std::signal(SIGPIPE, SIG_IGN);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    watch_x(on_connection_broken);
    SDL_Window* window = nullptr;
    guarded([&] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            window = SDL_CreateWindow("cut", 0, 0, 640, 480, 0);
        }
    });
    if (window == nullptr || !watch_x_window(window)) {
        return no_window;
    }
    std::string why;
    std::unique_ptr<WindowCanvas> canvas;
    guarded([&] {
        canvas = renderer ? make_renderer_canvas(window, PixelAspect::four_by_three, why)
                          : make_pixel_canvas(window, PixelAspect::four_by_three, why);
    });
    if (canvas == nullptr) {
        return no_canvas;
    }
    Page picture{};
    picture.fill(4);
    if (!guarded([&] { canvas->show(picture, {0, 0, screen_width_px, screen_height_px}); })) {
        return first_picture_lost;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(window, &info);
    shutdown(ConnectionNumber(info.info.x11.display), SHUT_RDWR);
    picture.fill(2);
    const bool shown = guarded([&] {
        canvas->show(picture, {0, 0, screen_width_px, screen_height_px});
    });
    if (shown || !connection_lost) {
        return loss_unheard;
    }
    canvas.reset();
    return whole;
}

TEST(CanvasLostConnection, IsHeardWhileItDrawsAndTheCanvasGoesQuietly) {
    if (!test::XDesktop::xvfb_installed()) {
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    }
    const test::XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.problem();
    for (const bool renderer : {false, true}) {
        SCOPED_TRACE(renderer ? "SDL's software renderer" : "the window's own pixels");
        EXPECT_EXIT(
            {
                setenv("DISPLAY", desktop.display().c_str(), 1);
                std::_Exit(draw_across_a_cut(renderer));
            },
            ::testing::ExitedWithCode(whole), "");
    }
}

}  // namespace
}  // namespace wirebox
