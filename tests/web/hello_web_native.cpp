// The native frames of the browser tests' app, to compare with its page's: hello_web_draw run
// frame by frame as a recording would run it, and frame K written as raw little-endian
// 0xRRGGBBAA words (the bytes the page's test mode gives in base64).
//   hello_web_native PICTURE OUT K recording FROM_MS FPS   frame k at from_ms / 1000 + k / fps
//   hello_web_native PICTURE OUT K ticks START STEP        ticks start + k * step, step k
//   hello_web_native PICTURE OUT K at TICKS STEP            one frame: index K, those ticks, step
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hello_web_draw.h"
#include <marzipan/bands.h>

namespace {
uint32_t frame[GFX_BUFFER_PIXELS];
}

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: hello_web_native PICTURE OUT K recording|ticks|at A B\n");
        return 2;
    }
    const unsigned long long count = std::strtoull(argv[3], nullptr, 10);
    const bool recording = std::strcmp(argv[4], "recording") == 0;
    const bool at = std::strcmp(argv[4], "at") == 0;
    const unsigned long long a = std::strtoull(argv[5], nullptr, 10);
    const unsigned long long b = std::strtoull(argv[6], nullptr, 10);
    hello_web effect = {argv[1], {}};
    hello_web_init(&effect);
    const auto draw = [&](const app_frame& f) {
        gfx_bands_draw(nullptr, [&](const gfx_band&) { hello_web_draw(frame, &f, &effect); });
    };
    if (at) {
        draw({static_cast<uint32_t>(a), b, count});
    } else {
        for (unsigned long long k = 0; k < count; k++) {
            if (recording) {
                const app_moment m = app_moment_of_frame(a, k, static_cast<uint32_t>(b));
                draw({m.ticks, m.step, k});
            } else {
                draw({static_cast<uint32_t>(a + k * b), k, k});
            }
        }
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        const uint32_t p = frame[i];
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
            static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 24)};
        std::fwrite(bytes, 1, 4, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
