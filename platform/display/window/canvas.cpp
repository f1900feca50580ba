/*
 * Decides from the environment and the GPU's device nodes whether the window is drawn by an SDL
 * renderer or pixel by pixel.
 */
#include "display/window/canvas.h"

#include <glob.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace wirebox {

DrawingChoice choose_drawing(const char* render_driver, bool gpu) {
    if (render_driver != nullptr && *render_driver != '\0') {
        // A named driver wins even without a GPU. Six characters are compared, so "opengles2" also
        // asks for an OpenGL window, while "software" does not.
        return {true, std::strncmp(render_driver, "opengl", 6) == 0};
    }
    return {gpu, gpu};
}

bool gpu_available() {
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software != nullptr && *software != '\0' && std::strcmp(software, "0") != 0) {
        return false;
    }
    // A display on another machine (ssh -X) would get every picture through indirect OpenGL.
    const char* display = std::getenv("DISPLAY");
    // ":0" and "unix:0" are local; "localhost:10.0", as ssh sets it, is not.
    if (display != nullptr && *display != '\0' && display[0] != ':' &&
        std::strncmp(display, "unix:", 5) != 0) {
        return false;
    }
    glob_t nodes{};
    bool found = false;
    if (glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0) {
        for (size_t i = 0; i < nodes.gl_pathc && !found; ++i) {
            found = access(nodes.gl_pathv[i], R_OK | W_OK) == 0;
        }
    }
    globfree(&nodes);
    return found;
}

}  // namespace wirebox
