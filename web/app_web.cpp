// app_run in the browser: the platform layer of a program built for the page. The page's script
// (page/app.js) owns the clock (requestAnimationFrame), the canvas, the sound and the keys; it
// runs main, whose app_run keeps the app's description and calls init, and then asks for each
// frame through the functions below. Frames are drawn on one thread.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "page_scale.h"
#include <marzipan/app.h>
#include <marzipan/app_clock.h>
#include <marzipan/app_web.h>
#include <marzipan/bands.h>

namespace {
app_config app = {};
bool started = false;
uint64_t drawn = 0;
app_moment last = {};
// As large as the demo's `pixels`, so that a draw function written for that buffer (whose
// drawing may run on below the frame's 360 rows) stays inside it.
uint32_t frame[GFX_BUFFER_PIXELS];
// The frame in the canvas's byte order: R, G, B, A per pixel.
uint32_t canvas[GFX_FRAME_PIXELS];

const uint32_t* draw(app_moment moment, uint64_t step) {
    if (!started) return frame;
    const app_frame f = {moment.ticks, step, drawn};
    if (app.banded) {
        gfx_bands_draw(nullptr, [&](const gfx_band&) { app.draw(frame, &f, app.user); });
    } else {
        app.draw(frame, &f, app.user);
    }
    drawn++;
    last = {moment.ticks, step};
    return frame;
}

// The page's reason for an asset it could not fetch, copied into the module's memory; null when
// there is none.
EM_JS(char*, asset_error_copy, (const char* name), {
    const errors = Module['assetErrors'] || {};
    const why = errors[UTF8ToString(name)];
    if (!why) return 0;
    const size = lengthBytesUTF8(why) + 1;
    const copy = _malloc(size);
    if (copy) stringToUTF8(why, copy, size);
    return copy;
});
}  // namespace

const char* app_web_asset_error(const char* name) {
    static char* last = nullptr;
    std::free(last);
    last = name ? asset_error_copy(name) : nullptr;
    return last;
}

int app_run(int, char**, const app_config* config) {
    if (!config || !config->draw) {
        std::printf("app_run: the app has no draw function\n");
        return 1;
    }
    app = *config;
    const char* title = app.title ? app.title : "marzipan";
    EM_ASM({ document.title = UTF8ToString($0); }, title);
    if (app.init && !app.init(app.user)) {
        std::printf("%s: could not start\n", title);
        return 1;
    }
    started = true;
    return 0;
}

extern "C" {

// Whether app_run has accepted the app (main ran and init succeeded).
EMSCRIPTEN_KEEPALIVE int web_started() {
    return started ? 1 : 0;
}

// The frame for the moment `us` microseconds after the first frame, in step with the clock:
// ticks = floor(1000 t), step = floor(60 t). Returns the frame buffer.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_frame_at(double us) {
    const app_moment m = app_moment_of_microseconds(static_cast<uint64_t>(us < 0 ? 0 : us));
    return draw(m, m.step);
}

// Frame k (from 0) of a recording at `fps` frames per second that starts `from_ms` in.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_frame_of_recording(double from_ms, double k,
                                                            uint32_t fps) {
    const app_moment m =
        app_moment_of_frame(static_cast<uint64_t>(from_ms), static_cast<uint64_t>(k), fps);
    return draw(m, m.step);
}

// A frame with the tick count given and one step per frame: the step is the frames drawn so
// far, as frame files with a fixed tick step have it.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_frame_ticks(uint32_t ticks) {
    return draw({ticks, drawn}, drawn);
}

// The last frame's moment.
EMSCRIPTEN_KEEPALIVE uint32_t web_last_ticks() {
    return last.ticks;
}
EMSCRIPTEN_KEEPALIVE double web_last_step() {
    return static_cast<double>(last.step);
}

// The last frame in the canvas's layout: bytes R, G, B, A with alpha opaque.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_canvas() {
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        // 0xRRGGBBAA becomes the little-endian word 0xFFBBGGRR: bytes R, G, B, 255.
        const uint32_t p = frame[i];
        canvas[i] = 0xFF000000u | (p >> 8 & 0xFF) << 16 | (p >> 16 & 0xFF) << 8 | p >> 24;
    }
    return canvas;
}

// The picture's scale in device pixels for a viewport of width x height CSS pixels at `ratio`
// device pixels per CSS pixel (page_scale.h).
EMSCRIPTEN_KEEPALIVE double web_scale(double width, double height, double ratio) {
    return page_scale(width, height, ratio);
}

}  // extern "C"
