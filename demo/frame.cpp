#include "frame.h"

#include "plasma.h"
#include "scenes.h"
#include "scroller.h"

uint32_t pixels[GFX_BUFFER_PIXELS];

namespace {
constexpr int kDefaultThreads = 2;
int threads = kDefaultThreads;
gfx_bands* pool = nullptr;  // made at the first frame that needs it, kept for the run
bool zbuffer_tracked = false;
bool bound_threads = false;
}  // namespace

namespace {
constexpr uint64_t kSceneCycle = 2800;   // the positions restart in every 2800th frame
constexpr uint64_t kScreenCycle = 30;    // the screen counter runs modulo 30
constexpr uint64_t kScrollCycle = 2834;  // 3 columns a frame, back to 0 past 8500
constexpr uint64_t kSeekForward = 2 * kSceneCycle;

demo_frame_info advance_scenes(demo_timeline* tl) {
    demo_frame_info info{};
    info.mcake_x = tl->mcake_x;
    tl->mcake_x += kCakeStep;
    info.cake_x = tl->cake_x;
    tl->cake_x += kCakeStep;

    tl->screen_counter = (tl->screen_counter + 1) % 30;
    info.monitor_x = tl->monitor_x;
    info.screen = tl->screen_counter <= 15 ? 1 : 2;
    tl->monitor_x += kMonitorStep;

    // The whole cycle restarts together once the second cake has crossed the screen; the shark
    // is drawn after the restart.
    if (tl->mcake_x > 60.0) {
        tl->mcake_x = -10.0;
        tl->monitor_x = -15.0;
        tl->cake_x = -30.0;
        tl->shark_x = -35.0;
    }
    info.shark_x = tl->shark_x;
    tl->shark_x += kSharkStep;
    return info;
}
}  // namespace

demo_frame_info demo_advance(demo_timeline* tl) {
    const demo_frame_info info = advance_scenes(tl);
    scroller_advance();
    return info;
}

demo_frame_info demo_seek(demo_clock* c, uint64_t step) {
    const uint64_t target = step + 1;
    scrlval = c->scroll;  // the scroller's position is this clock's
    if (target >= c->advances && target - c->advances <= kSeekForward) {
        while (c->advances < target) {
            c->info = demo_advance(&c->timeline);
            c->advances++;
        }
        c->scroll = scrlval;
        return c->info;
    }
    // After the first restart the positions run through the same 2800 steps again and again.
    const uint64_t scenes =
        target <= kSceneCycle ? target : kSceneCycle + (target - kSceneCycle) % kSceneCycle;
    c->timeline = demo_timeline{};
    for (uint64_t i = 0; i < scenes; i++) c->info = advance_scenes(&c->timeline);
    c->timeline.screen_counter = static_cast<int32_t>(target % kScreenCycle);
    c->info.screen = c->timeline.screen_counter <= 15 ? 1 : 2;
    c->scroll = scrlval = 3.0 * static_cast<double>(target % kScrollCycle);
    c->advances = target;
    return c->info;
}

// Each band draws the whole frame in the frame loop's order; the engine keeps every call to the
// band's rows.
void demo_draw_band(uint32_t* dest, const demo_frame_info& info, uint32_t ticks) {
    gfx_cls(dest, 0);
    plasma_frame(dest, ticks);
    mcakemodel(dest, ticks, info.mcake_x, 0.0, 1.0);
    cakemodel(dest, ticks, info.cake_x, 0.0, 0.0);
    crtmodel(dest, ticks, info.monitor_x, 0.0, 0.0);
    if (info.screen == 1)
        crtscrmodel(dest, ticks, info.monitor_x, 0.0, 0.0);
    else
        crtscrmodel2(dest, ticks, info.monitor_x, 0.0, 0.0);
    sharkmodel(dest, ticks, info.shark_x, 0.0, 0.0);
    scroller_draw(dest, ticks);
}

void demo_draw(uint32_t* dest, const demo_frame_info& info, uint32_t ticks, gfx_bands* bands) {
    gfx_bands_draw(bands, [&](const gfx_band&) { demo_draw_band(dest, info, ticks); });
}

// Only the engine writes the scenes' depth buffer, so dirty-row clears apply; switched on
// outside any banded draw, whichever way the assets were loaded.
void demo_track_zbuffer() {
    if (zbuffer_tracked) return;
    gfx3d_track_zbuffer(zbuffer);
    zbuffer_tracked = true;
}

demo_frame_info demo_frame(uint32_t* dest, demo_timeline* tl, uint32_t ticks, bool pooled) {
    demo_track_zbuffer();
    if (pooled && threads > 1 && !pool) {
        pool = gfx_bands_create(threads);
        if (bound_threads) gfx_bands_bind_threads(pool);
    }
    const demo_frame_info info = demo_advance(tl);
    demo_draw(dest, info, ticks, pooled ? pool : nullptr);
    return info;
}

void demo_set_threads(int count) {
    count = count < 1 ? 1 : count > GFX_BANDS_MAX ? GFX_BANDS_MAX : count;
    if (count == threads) return;
    threads = count;
    gfx_bands_destroy(pool);
    pool = nullptr;
}

void demo_set_bound_threads(bool bound) {
    if (bound == bound_threads) return;
    bound_threads = bound;
    gfx_bands_destroy(pool);
    pool = nullptr;
}

int demo_threads() {
    return threads;
}
