// The demo's entry: SDL video set-up, asset loading, music, and the frame loop.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "frame.h"
#include "music.h"

extern "C" int SDL_main(int, char*[]) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error initializing SDL: %s\n", SDL_GetError());
        return -1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Voyage Into The Marzipan Lantern Continuum", SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, 1920, 1080, 0);
    if (!window) {
        std::printf("Failed to create window: %s\n", SDL_GetError());
        return -1;
    }
    // Software rendering only, no vsync: the loop runs as fast as drawing allows.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderSetLogicalSize(renderer, GFX_WIDTH, GFX_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                             SDL_TEXTUREACCESS_STREAMING, GFX_WIDTH, GFX_HEIGHT);
    if (!SDL_GetWindowSurface(window)) {
        std::printf("Failed to get window surface: %s\n", SDL_GetError());
        return -1;
    }

    demo_load_assets();
    audioinit();

    int running = 1;
    demo_timeline timeline;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = 0;
                break;  // later events stay queued
            }
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = 0;
        }
        const uint32_t ticks = SDL_GetTicks();
        demo_frame(pixels, &timeline, ticks);

        SDL_RenderClear(renderer);
        SDL_UpdateTexture(texture, nullptr, pixels, GFX_WIDTH * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_Quit();
    return 0;
}

// The process entry, standing in for SDL's entry glue on platforms that have none.
int main(int argc, char* argv[]) {
    SDL_SetMainReady();
    return SDL_main(argc, argv);
}
