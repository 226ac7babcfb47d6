// One frame of the demo and its timeline, shared by the window program and the headless tools
// so that a frame drawn headless is the frame the window shows.
#pragma once

#include <cstdint>
#include <string>

#include <marzipan/bands.h>
#include <marzipan/gfx.h>

extern uint32_t pixels[GFX_BUFFER_PIXELS];

// Per-frame steps: single-precision constants widened to double.
constexpr double kCakeStep = static_cast<double>(0.025f);         // 0.02500000037252903
constexpr double kMonitorStep = static_cast<double>(1.0f / 120);  // 0.008333333767950535
constexpr double kSharkStep = static_cast<double>(0.01388889f);   // 0.01388888992369175

struct demo_timeline {
    double mcake_x = -10.0;
    double monitor_x = -15.0;
    double cake_x = -30.0;
    double shark_x = -35.0;
    int32_t screen_counter = 0;  // frames modulo 30, incremented before it is tested
};

// Where one frame drew its scenes: the positions passed to the draw calls and the screen shown.
struct demo_frame_info {
    double mcake_x, cake_x, monitor_x, shark_x;
    int screen;  // 1: crtscrmodel, 2: crtscrmodel2
};

// Runs the scene loaders in start-up order: cakes, shark, monitor and its two screens.
// Defined with the file loaders (load_assets.cpp), which need assimp.
void demo_load_scenes();
// Loads every asset in start-up order (the scenes, then the scroller); the music is not started.
void demo_load_assets();
// The directory the loaders read (default "assets", relative to the working directory), and the
// path of one asset file in it ("assets/crt.obj"). Defined with the file loaders.
void demo_set_asset_dir(const char* dir);
std::string demo_asset_path(const char* name);

// Clears, draws plasma, scenes and scroller into dest for `ticks`, and advances the timeline:
// demo_advance, then demo_draw with the demo's own pool of demo_threads() bands, or on the
// calling thread alone when pooled is false (the pool, if made, waits). The pixels are the same.
demo_frame_info demo_frame(uint32_t* dest, demo_timeline* timeline, uint32_t ticks,
                           bool pooled = true);
// Advances the timeline and the scroll position by one frame; returns where that frame's scenes
// are drawn.
demo_frame_info demo_advance(demo_timeline* timeline);

// The timeline at any step: step s is the frame drawn after s others, the (s+1)-th advance.
struct demo_clock {
    demo_timeline timeline;
    uint64_t advances = 0;
    demo_frame_info info{};
    double scroll = 0;  // the scroller's position (scrlval) at this clock's step
};
// Brings the clock, the screen counter and the scroll position to `step` and returns where that
// frame's scenes are drawn: exactly what step + 1 calls of demo_advance from the start give.
// Forward by a few steps it advances; otherwise it starts again and uses the cycles (the
// scenes repeat every 2800 steps after the first 2800, the screens every 30, the scroller
// every 2834), so any step costs at most 2800 scene steps. Sets the scroller's position
// (scrlval) to the clock's.
demo_frame_info demo_seek(demo_clock* clock, uint64_t step);
// Draws one frame (clear, plasma, the scenes at `info`, the scroller at its position) into dest,
// one band per thread of `bands` (null: on the calling thread alone). Changes no state, so
// drawing the same frame again gives the same pixels, with any pool.
void demo_draw(uint32_t* dest, const demo_frame_info& info, uint32_t ticks, gfx_bands* bands);
// What demo_draw runs in each band: the whole frame, kept to the calling thread's band. The
// depth buffer must be tracked first (demo_track_zbuffer, outside any band).
void demo_draw_band(uint32_t* dest, const demo_frame_info& info, uint32_t ticks);
void demo_track_zbuffer();

// Threads demo_frame draws with: 2 unless set (1 draws on the calling thread alone). Set it
// outside a frame; the demo's pool is made again for the new count.
void demo_set_threads(int threads);
int demo_threads();
// Whether the demo's pool binds its threads, the calling one included, to CPUs of their own
// (gfx_bands_bind_threads): the viewer does, as its pool sits idle while each picture is shown
// and wakes for every frame. Off unless set; threads started later from the bound thread
// inherit its one CPU. Set it outside a frame; the pool is made again.
void demo_set_bound_threads(bool bound);
