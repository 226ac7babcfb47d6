// The browser's platform layer: what the page's script calls in place of SDL. The page owns the
// clock (requestAnimationFrame), the canvas and the sound; this side runs the demo's own frame
// function on the demo's own frame buffer, single-threaded.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "demo_pack.h"
#include "frame.h"

namespace {
demo_timeline timeline;
// The frame in the canvas's byte order: R, G, B, A per pixel.
uint32_t canvas[GFX_FRAME_PIXELS];
}  // namespace

extern "C" {

// Room for the asset pack's bytes, which the page fetches and copies in; null if none.
EMSCRIPTEN_KEEPALIVE uint8_t* web_pack_buffer(uint32_t size) {
    return static_cast<uint8_t*>(std::malloc(size ? size : 1));
}

// Loads the demo's records from the pack (a pack that fails its checks logs one line and the
// demo draws without models, pictures and font) and releases the bytes. 1 when it loaded.
EMSCRIPTEN_KEEPALIVE int web_load_pack(uint8_t* data, uint32_t size) {
    const bool loaded = demo_load_pack(data, size, "marzipan.pack");
    std::free(data);
    return loaded ? 1 : 0;
}

// Draws the next frame for the tick count and returns the frame buffer: 640 x 360 pixels
// 0xRRGGBBAA, as the native build's frame buffer holds them.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_frame(uint32_t ticks) {
    demo_set_threads(1);  // the page has no worker threads; a no-op after the first frame
    demo_frame(pixels, &timeline, ticks);
    return pixels;
}

// The last frame in the canvas's layout: bytes R, G, B, A with alpha opaque.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_canvas() {
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        // 0xRRGGBBAA becomes the little-endian word 0xFFBBGGRR: bytes R, G, B, 255.
        const uint32_t p = pixels[i];
        canvas[i] = 0xFF000000u | (p >> 8 & 0xFF) << 16 | (p >> 16 & 0xFF) << 8 | p >> 24;
    }
    return canvas;
}

}  // extern "C"
