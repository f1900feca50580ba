// The anchor of the window figures: a plain SDL2 program with a 640 x 350 picture that changes on
// every key, uploaded as a texture and presented scaled to the whole window. Space ends it.
// Usage: sdl_anchor WIDTH HEIGHT
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int picture_width = 640;
constexpr int picture_height = 350;

// A box outline that moves by eight pixels with each key, on black.
void draw_picture(std::vector<uint32_t>& pixels, int step) {
    std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
    const int left = 100 + 8 * (step % 2);
    for (int x = left; x < left + 200; ++x) {
        pixels[100 * picture_width + x] = 0xFFFF5555u;
        pixels[250 * picture_width + x] = 0xFFFF5555u;
    }
    for (int y = 100; y <= 250; ++y) {
        pixels[y * picture_width + left] = 0xFFFF5555u;
        pixels[y * picture_width + left + 199] = 0xFFFF5555u;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::atoi(argv[1]), std::atoi(argv[2]), 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, picture_width, picture_height)
                 : nullptr;
    if (texture == nullptr) {
        return 1;
    }
    std::vector<uint32_t> pixels(picture_width * picture_height);
    int step = 0;
    bool changed = true;
    for (;;) {
        if (changed) {
            draw_picture(pixels, step);
            SDL_UpdateTexture(texture, nullptr, pixels.data(), picture_width * 4);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            changed = false;
        }
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0 || event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_KEYDOWN) {
            if (event.key.keysym.sym == SDLK_SPACE) {
                break;
            }
            ++step;
            changed = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            changed = true;
        }
    }
    SDL_Quit();
    return 0;
}
