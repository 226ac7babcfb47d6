// Benchmarks: the blending drawers over the whole frame beside the plain fill, the full-screen
// rotozoom (gfx_drawimage_rotated with wrap) beside the canvas rotation per pixel, and a screen
// of text. Items per second counts pixels (text: characters).
#include <benchmark/benchmark.h>

#include <vector>

#include <marzipan/gfx.h>

namespace {

uint32_t frame[GFX_FRAME_PIXELS];
uint32_t canvas[GFX_CANVAS_SIZE * GFX_CANVAS_SIZE];

struct Tile {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(32 * 32 * 4);
    gfx_image image{};
    Tile() {
        for (size_t i = 0; i < rgba.size(); i++) rgba[i] = uint8_t(i * 37 | 1);
        image = {rgba.data(), 32, 32};
    }
};

template <typename Draw>
void run_frames(benchmark::State& state, int64_t pixels, Draw draw) {
    double t = 0;
    for (auto _ : state) {
        draw(t);
        t += 0.01;
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(canvas);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
}

void BM_gfx_fillrect_frame(benchmark::State& state) {
    run_frames(state, GFX_FRAME_PIXELS,
               [](double) { gfx_fillrect(frame, 0, 0, GFX_WIDTH, GFX_HEIGHT, 0x80402080); });
}
BENCHMARK(BM_gfx_fillrect_frame);

void BM_gfx_fillrect_alpha_frame(benchmark::State& state) {
    run_frames(state, GFX_FRAME_PIXELS,
               [](double) { gfx_fillrect_alpha(frame, 0, 0, GFX_WIDTH, GFX_HEIGHT, 0x80402080); });
}
BENCHMARK(BM_gfx_fillrect_alpha_frame);

void BM_gfx_fillrect_add_frame(benchmark::State& state) {
    run_frames(state, GFX_FRAME_PIXELS,
               [](double) { gfx_fillrect_add(frame, 0, 0, GFX_WIDTH, GFX_HEIGHT, 0x01010180); });
}
BENCHMARK(BM_gfx_fillrect_add_frame);

void BM_gfx_drawimage_rotated_wrap(benchmark::State& state) {
    const Tile tile;
    run_frames(state, GFX_FRAME_PIXELS, [&](double t) {
        gfx_drawimage_rotated(frame, &tile.image, 320, 180, t, 3.0 + t, true);
    });
}
BENCHMARK(BM_gfx_drawimage_rotated_wrap);

// The canvas rotation computes every pixel with two divisions and two library roundings: its
// cost per pixel, for comparison (a picture enlarged over the whole canvas).
void BM_gfx_rotateimage_canvas(benchmark::State& state) {
    const Tile tile;
    run_frames(state, GFX_CANVAS_SIZE * GFX_CANVAS_SIZE,
               [&](double t) { gfx_rotateimage(canvas, &tile.image, 96, 96, t, 20.0); });
}
BENCHMARK(BM_gfx_rotateimage_canvas);

void BM_gfx_text_screen(benchmark::State& state) {
    std::vector<char> text;
    for (int row = 0; row < 45; row++) {
        for (int col = 0; col < 80; col++) text.push_back(char(32 + (row * 80 + col) % 95));
        text.push_back('\n');
    }
    text.push_back('\0');
    run_frames(state, 45 * 80,
               [&](double) { gfx_text(frame, nullptr, 0, 0, text.data(), 0xFFFFFFFF); });
}
BENCHMARK(BM_gfx_text_screen);

}  // namespace
