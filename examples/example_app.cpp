/*
 * Turns a command line into one run of an example. example_main reads the options first, so a bad
 * option or a request for help returns before init; it then hands the draw function to the
 * headless or the window run and calls quit whatever status that run returns. Both runs draw into
 * the same static frame, one stepping its own clock from 0, the other reading SDL's.
 */
#include "example_app.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli_args.h"
#include "display_check.h"
#include <marzipan/gfx.h>

namespace {

// Static storage starts zeroed and keeps its pixels from one draw call to the next.
uint32_t frame[GFX_FRAME_PIXELS];

}  // namespace

int example_headless(const char* png, uint32_t ticks, draw_function draw) {
    // Integer division makes the step 16 ms. With ticks at 1500 the loop draws 94 frames, at 0, 16
    // and so on to 1488, and the call after it draws the one at exactly 1500; with ticks at 0 only
    // that call draws.
    for (uint32_t t = 0; t < ticks; t += 1000 / 60) draw(frame, t);
    draw(frame, ticks);
    if (gfx_save_png(png, frame)) return 0;
    std::printf("could not write %s\n", png);
    return 1;
}

int example_window(const char* title, draw_function draw) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error initializing SDL: %s\n", SDL_GetError());
        return kWindowFailure;
    }
    if (sdl_display_missing()) {
        std::printf("%s\n", kNoDisplayMessage);
        return kWindowFailure;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          GFX_WIDTH * 2, GFX_HEIGHT * 2, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::printf("Failed to create window: %s\n", SDL_GetError());
        return kWindowFailure;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // With integer scaling the frame grows by whole factors only: a 1500 x 800 window shows 640 x
    // 360 at 2x, as 1280 x 720 with bars around it.
    SDL_RenderSetLogicalSize(renderer, GFX_WIDTH, GFX_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    // This packed format keeps red in the top byte of each uint32_t, so 0xRRGGBBAA pixels upload
    // without conversion.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                             SDL_TEXTUREACCESS_STREAMING, GFX_WIDTH, GFX_HEIGHT);
    for (bool running = true; running;) {
        SDL_Event event;
        // Empties the queue before drawing; after a quit event the current pass still finishes, so
        // one more frame is shown.
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        draw(frame, SDL_GetTicks());
        SDL_UpdateTexture(texture, nullptr, frame, GFX_WIDTH * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_Delay(1);  // no vsync under every driver: leave the processor some air
    }
    SDL_Quit();
    return 0;
}

int example_main(int argc, char** argv, const example& ex) {
    const char* png = nullptr;
    int64_t ticks = 1500;
    bool ticks_given = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (cli_is_help(arg)) {
            std::printf(
                "usage: %s [--png FILE [--ticks MS]]\n"
                "%s\n"
                "  (no options)   show it in a window; Escape or closing the window quits\n"
                "  --png FILE     draw headless and write the frame to FILE as PNG\n"
                "  --ticks MS     the clock time of that frame, 0 to 3600000 ms (default 1500)\n"
                "  -h, --help     this text\n",
                ex.name, ex.about);
            return 0;
        } else if (!std::strcmp(arg, "--png")) {
            if (!value || !*value) return cli_usage_error(ex.name, "--png needs a file name");
            png = argv[++i];
        } else if (!std::strcmp(arg, "--ticks")) {
            if (!cli_parse_int(value, 0, 3600000, &ticks))
                return cli_usage_error(ex.name, "--ticks needs whole milliseconds, 0 to 3600000");
            ticks_given = true;
            i++;
        } else {
            return cli_usage_error(ex.name, std::string("unknown option '") + arg + "'");
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (ticks_given && !png) return cli_usage_error(ex.name, "--ticks goes with --png");
    if (!ex.init()) return 1;
    const int status =
        png ? example_headless(png, uint32_t(ticks), ex.draw) : example_window(ex.name, ex.draw);
    ex.quit();
    return status;
}
