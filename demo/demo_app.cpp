/*
 * Packages the demo's loading, timeline and drawing as callbacks for an app runner. prepare moves
 * the shared timeline_clock to a frame's step and draw only reads it, so prepare must finish
 * before that frame's bands are drawn.
 */
#include "demo_app.h"

#include "frame.h"

namespace {
demo_clock timeline_clock;

bool init(void*) {
    demo_set_asset_dir(app_assets_dir());
    demo_load_assets();
    return true;
}

void prepare(const app_frame* f, void*) {
    // Repeated calls return at once, so calling it every frame is cheap.
    demo_track_zbuffer();
    demo_seek(&timeline_clock, f->step);
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    demo_draw_band(frame, timeline_clock.info, f->ticks);
}
}  // namespace

app_config demo_app_config() {
    app_config c{};
    c.title = "Voyage Into The Marzipan Lantern Continuum";
    c.name = "demo";
    c.about = "The demo: cakes, a monitor and a shark over a plasma, with a scroller and music.";
    c.draw = draw;
    c.music = "marzipan.wav";
    c.init = init;
    c.banded = true;
    c.clock = APP_CLOCK_PER_FRAME;
    c.prepare = prepare;
    c.assets = "assets";
    // The demo shows its frames with SDL's software renderer; --present fast is the cheapest.
    c.present = "sdl";
    return c;
}
