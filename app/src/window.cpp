#include "window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display_check.h"
#include "frame_drawer.h"
#include "music.h"
#include "pacer.h"
#include "present.h"
#include "thread_policy.h"

namespace {
// SDL set-up failures end the program with -1, as the process sees it.
constexpr int kWindowFailure = 255;

// F11, or Enter with Alt held; a held key's repeats do not toggle again.
bool is_fullscreen_toggle(const SDL_KeyboardEvent& key) {
    if (key.repeat) return false;
    const SDL_Keycode sym = key.keysym.sym;
    return sym == SDLK_F11 ||
           ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
}

// Desktop fullscreen keeps the display's mode; every present mode then centres the picture at the
// largest whole factor, with black around it. Leaving it, the window gets its windowed size back
// explicitly: a window manager restores only the geometry it saw before fullscreen, which a window
// started fullscreen never had.
void toggle_fullscreen(SDL_Window* window, int windowed_width, int windowed_height) {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, windowed_width, windowed_height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

// Test hook: with MARZIPAN_DEMO_FRAME_COUNT set, the program prints "frames: N" on standard
// error at exit, N being the frames drawn, so that tests can check the pacing from outside.
void report_frame_count(uint64_t frames) {
    if (std::getenv("MARZIPAN_DEMO_FRAME_COUNT"))
        std::fprintf(stderr, "frames: %llu\n", static_cast<unsigned long long>(frames));
}

// Shows one finished frame, its first 640 x 360 pixels, as the window's present mode does: the
// sdl and accelerated modes upload them into the streaming texture, copy it onto the whole
// logical area and present; fast scales them straight into the window's surface.
void window_present(present* screen, const uint32_t* frame) {
    present_frame(screen, frame);
}

// The display's refresh rate, 60 where it is not known (a virtual display reports none).
int refresh_rate(SDL_Window* window) {
    SDL_DisplayMode mode;
    return SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                 : 60;
}

// The moment of the next frame: per frame, the frames drawn and SDL's tick count; in step, the
// time since the first frame (from --from on).
struct window_clock {
    bool in_step;
    uint64_t from_us;
    uint64_t first = 0;  // performance counter at the first frame
    app_moment next(uint64_t index) {
        if (!in_step) return {SDL_GetTicks(), index};
        const uint64_t now = SDL_GetPerformanceCounter();
        if (index == 0) first = now;
        const uint64_t ticks = now - first, rate = SDL_GetPerformanceFrequency();
        const uint64_t us = ticks / rate * 1000000 + ticks % rate * 1000000 / rate;
        return app_moment_of_microseconds(from_us + us);
    }
};

// Unpaced, the window draws each frame on a thread of its own while the main thread shows the
// frame before, on any number of CPUs: even on one, drawing fills the time the main thread waits
// for the X server. MARZIPAN_APP_PIPELINE=0 draws and shows in turn on the main thread instead.
bool pipelining_allowed() {
    const char* setting = std::getenv("MARZIPAN_APP_PIPELINE");
    return !setting || std::strcmp(setting, "0") != 0;
}

// What the loops need to answer the keys: the window and its windowed size.
struct window_keys {
    SDL_Window* window;
    int windowed_width, windowed_height;
};

// Polls every queued event; false once a close request or Escape asks the run to end (a close
// request leaves the events after it queued).
bool poll_events(const window_keys& keys) {
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
        if (event.type != SDL_KEYDOWN) continue;
        if (event.key.keysym.sym == SDLK_ESCAPE) running = false;
        if (is_fullscreen_toggle(event.key))
            toggle_fullscreen(keys.window, keys.windowed_width, keys.windowed_height);
    }
    return running;
}

// Each frame drawn and then shown on this thread, paced when fps is set; with a policy, the
// pool is made and used only while one thread would miss the frames. Returns the frames drawn.
uint64_t run_serial(app_session* s, present* screen, const window_keys& keys, window_clock& clock,
                    int fps, thread_policy* policy) {
    steady_pacer_clock pace_clock;
    frame_pacer pacer;
    if (fps) pacer_start(&pacer, fps, pace_clock.now_ns());
    uint64_t frames = 0;
    for (bool running = true; running;) {
        running = poll_events(keys);
        const int64_t draw_start = pace_clock.now_ns();
        session_draw(s, clock.next(frames), frames);
        if (policy) {
            const int bands = policy->bands;
            if (thread_policy_next(policy, pace_clock.now_ns() - draw_start) != bands) {
                session_make_pool(s, true);
                gfx_bands_set_active(s->pool, policy->bands);
            }
        }
        window_present(screen, s->frame);
        frames++;
        if (running) pacer_wait(&pacer, pace_clock);
    }
    return frames;
}

// Unpaced, frame k is drawn by the drawer's thread while this one shows frame k - 1: the same
// events, moments and pictures as run_serial's, each picture shown one frame later. The frame
// drawn after a quit request is shown too. Returns the frames drawn (all of them shown).
uint64_t run_pipelined(present* screen, const window_keys& keys, window_clock& clock,
                       frame_drawer* drawer) {
    struct stopper {  // the thread ends before what it draws with, even when a frame throws
        frame_drawer* d;
        ~stopper() { frame_drawer_stop(d); }
    } stop{drawer};
    uint64_t frames = 0;
    for (bool running = true; running;) {
        running = poll_events(keys);
        frame_drawer_begin(drawer, clock.next(frames), frames);
        if (frames > 0) window_present(screen, frame_drawer_buffer(drawer, frames - 1));
        frame_drawer_finish(drawer);
        frames++;
    }
    window_present(screen, frame_drawer_buffer(drawer, frames - 1));
    return frames;
}
}  // namespace

int window_run(app_session* s) {
    const app_options& o = s->options;
    SDL_SetMainReady();  // app_run stands in for SDL's entry glue
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error initializing SDL: %s\n", SDL_GetError());
        return kWindowFailure;
    }
    if (sdl_display_missing()) {
        std::printf("%s\n", kNoDisplayMessage);
        return kWindowFailure;
    }
    const int windowed_width = GFX_WIDTH * o.windowed_scale;
    const int windowed_height = GFX_HEIGHT * o.windowed_scale;
    present_prepare(o.present);
    SDL_Window* window = SDL_CreateWindow(s->config->title, SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, windowed_width, windowed_height,
                                          o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!window) {
        std::printf("Failed to create window: %s\n", SDL_GetError());
        return kWindowFailure;
    }
    // The sdl mode: SDL's software renderer, its streaming texture and the window's surface; no
    // vsync unless asked for, so by default the loop runs as fast as drawing allows.
    present* screen = present_create(window, o.present, o.vsync);
    if (!screen) {
        std::printf("Failed to get window surface: %s\n", SDL_GetError());
        return kWindowFailure;
    }
    // The fast present cannot wait for the display: it paces itself to the refresh rate.
    const int fps = o.vsync && o.present == present_mode::fast ? refresh_rate(window) : o.fps;

    if (!session_init(s)) {
        SDL_Quit();
        present_destroy(screen);
        return 1;
    }
    if (!o.mute && session_music(s)) app_music_start(session_music(s), o.from_ms);
    // At a steady pace and without --threads, the pool is made and draws only once one thread
    // would not draw the frames in time; its other threads sleep while one suffices.
    const int fps_or_display = fps ? fps : refresh_rate(window);
    const bool choose_threads =
        (fps || o.vsync) && !o.threads_given && s->config->banded && o.threads > 1;
    thread_policy policy = thread_policy_start(o.threads, 1000000000 / fps_or_display);

    window_clock clock{s->config->clock == APP_CLOCK_IN_STEP || o.in_step || o.from_given,
                       o.from_ms * 1000};
    const window_keys keys{window, windowed_width, windowed_height};
    uint64_t frames = 0;
    frame_drawer* drawer = nullptr;
    if (!fps && !o.vsync && pipelining_allowed()) drawer = frame_drawer_start(s);
    if (drawer) {
        frames = run_pipelined(screen, keys, clock, drawer);
    } else {
        // The drawing threads are bound when the pool is made, after the music: the audio
        // threads keep every CPU.
        if (!choose_threads) session_make_pool(s, true);
        frames = run_serial(s, screen, keys, clock, fps, choose_threads ? &policy : nullptr);
    }
    session_close(s);
    SDL_Quit();
    present_destroy(screen);
    report_frame_count(frames);
    return 0;
}
