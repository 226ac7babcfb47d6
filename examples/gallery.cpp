// The engine gallery: every feature the demo leaves idle, live in a window or, with --png,
// rendered headless into a picture.
//
//   gallery [--assets DIR]                           window; Escape or close quits
//   gallery [--assets DIR] --png OUT.png [--ticks T] the frame at clock time T ms (default 2500)
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gallery_scene.h"
#include <marzipan/gfx.h>

namespace {

uint32_t frame[GFX_FRAME_PIXELS];

// Headless: the clock advances in 60 Hz steps so the clip plays as it would live.
int render_png(const char* path, uint32_t ticks) {
    for (uint32_t t = 0; t < ticks; t += 1000 / 60) gallery_frame(frame, t);
    gallery_frame(frame, ticks);
    if (!gfx_save_png(path, frame)) {
        std::printf("could not write %s\n", path);
        return 1;
    }
    return 0;
}

int run_window() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error initializing SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Marzipan engine gallery", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, GFX_WIDTH * 2, GFX_HEIGHT * 2,
                                          SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::printf("Failed to create window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderSetLogicalSize(renderer, GFX_WIDTH, GFX_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                             SDL_TEXTUREACCESS_STREAMING, GFX_WIDTH, GFX_HEIGHT);
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        gallery_frame(frame, SDL_GetTicks());
        SDL_UpdateTexture(texture, nullptr, frame, GFX_WIDTH * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* assets = GALLERY_ASSET_DIR;
    const char* png = nullptr;
    uint32_t ticks = 2500;
    for (int i = 1; i < argc; i++) {
        const bool has_value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--assets") && has_value)
            assets = argv[++i];
        else if (!std::strcmp(argv[i], "--png") && has_value)
            png = argv[++i];
        else if (!std::strcmp(argv[i], "--ticks") && has_value)
            ticks = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else {
            std::printf("usage: gallery [--assets DIR] [--png OUT.png [--ticks MS]]\n");
            return 2;
        }
    }
    gallery_init(assets);
    return png ? render_png(png, ticks) : run_window();
}
