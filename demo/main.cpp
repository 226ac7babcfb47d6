// The demo's entry: the command line, SDL video set-up, asset loading, music, and the frame
// loop.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "cli_args.h"
#include "display_check.h"
#include "frame.h"
#include "music.h"
#include "options.h"
#include "pacer.h"
#include "present.h"
#include "thread_policy.h"

namespace {
// F11, or Enter with Alt held; a held key's repeats do not toggle again.
bool is_fullscreen_toggle(const SDL_KeyboardEvent& key) {
    if (key.repeat) return false;
    const SDL_Keycode sym = key.keysym.sym;
    return sym == SDLK_F11 ||
           ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
}

// Desktop fullscreen keeps the display's mode; the renderer's logical size and integer scale
// then centre the picture at the largest whole factor, with black around it. Leaving it, the
// window gets its windowed size back explicitly: a window manager restores only the geometry it
// saw before fullscreen, which a window started fullscreen never had.
void toggle_fullscreen(SDL_Window* window, int windowed_width, int windowed_height) {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, windowed_width, windowed_height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

// Test hook: with MARZIPAN_DEMO_FRAME_COUNT set, the demo prints "frames: N" on standard error
// at exit, N being the frames drawn, so that tests can check the pacing from outside.
void report_frame_count(uint64_t frames) {
    if (std::getenv("MARZIPAN_DEMO_FRAME_COUNT"))
        std::fprintf(stderr, "frames: %llu\n", static_cast<unsigned long long>(frames));
}

// The display's refresh rate, 60 where it is not known (a virtual display reports none).
int refresh_rate(SDL_Window* window) {
    SDL_DisplayMode mode;
    return SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                 : 60;
}
}  // namespace

extern "C" int SDL_main(int argc, char* argv[]) {
    demo_options options;
    std::string error;
    switch (parse_demo_options(argc, argv, &options, &error)) {
        case demo_command::help:
            std::fputs(demo_usage().c_str(), stdout);
            return 0;
        case demo_command::usage_error:
            return cli_usage_error("demo", error);
        case demo_command::run:
            break;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error initializing SDL: %s\n", SDL_GetError());
        return -1;
    }
    if (sdl_display_missing()) {
        std::printf("%s\n", kNoDisplayMessage);
        return -1;
    }
    const int windowed_width = GFX_WIDTH * options.windowed_scale;
    const int windowed_height = GFX_HEIGHT * options.windowed_scale;
    present_prepare(options.present);
    SDL_Window* window =
        SDL_CreateWindow("Voyage Into The Marzipan Lantern Continuum", SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, windowed_width, windowed_height,
                         options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!window) {
        std::printf("Failed to create window: %s\n", SDL_GetError());
        return -1;
    }
    // By default SDL's software renderer, streaming texture and window surface; no vsync unless
    // asked for, so by default the loop runs as fast as drawing allows.
    present* screen = present_create(window, options.present, options.vsync);
    if (!screen) {
        std::printf("Failed to get window surface: %s\n", SDL_GetError());
        return -1;
    }
    // The fast present cannot wait for the display: it paces itself to the refresh rate.
    const bool paced_vsync = options.vsync && options.present == present_mode::fast;
    const int fps = paced_vsync ? refresh_rate(window) : options.fps;

    demo_load_assets();
    demo_set_threads(options.threads ? options.threads : 2);
    if (!options.mute) audioinit();
    // The drawing threads are bound when the pool is made, at the first frame: the audio
    // threads, started above, keep every CPU.
    demo_set_bound_threads(true);

    int running = 1;
    demo_timeline timeline;
    steady_pacer_clock clock;
    frame_pacer pacer;
    if (fps) pacer_start(&pacer, fps, clock.now_ns());
    // At a steady pace and without --threads, the pool draws only frames that one thread would
    // not draw in time.
    const bool steady = fps || options.vsync;
    const bool choose_threads = steady && !options.threads;
    thread_policy threads =
        thread_policy_start(demo_threads(), 1000000000 / (fps ? fps : refresh_rate(window)));
    uint64_t frames = 0;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = 0;
                break;  // later events stay queued
            }
            if (event.type != SDL_KEYDOWN) continue;
            if (event.key.keysym.sym == SDLK_ESCAPE) running = 0;
            if (is_fullscreen_toggle(event.key))
                toggle_fullscreen(window, windowed_width, windowed_height);
        }
        const uint32_t ticks = SDL_GetTicks();
        const int64_t draw_start = clock.now_ns();
        demo_frame(pixels, &timeline, ticks, !choose_threads || threads.bands > 1);
        if (choose_threads) thread_policy_next(&threads, clock.now_ns() - draw_start);

        present_frame(screen, pixels);
        frames++;
        if (running) pacer_wait(&pacer, clock);
    }
    SDL_Quit();
    present_destroy(screen);
    report_frame_count(frames);
    return 0;
}

// The process entry, standing in for SDL's entry glue on platforms that have none.
int main(int argc, char* argv[]) {
    SDL_SetMainReady();
    return SDL_main(argc, argv);
}
