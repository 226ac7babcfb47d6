// Benchmarks: the capture tool's per-frame conversions of a recording, beside the floor of
// writing their output at all.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "frame_convert.h"
#include <marzipan/gfx.h>

namespace {
// Filled on the first call and shared by the cases after that. The fixed seed 7 gives the same
// pixels in every run, so timings stay comparable.
const std::vector<uint32_t>& noise_frame() {
    static const std::vector<uint32_t> frame = [] {
        std::vector<uint32_t> f(GFX_FRAME_PIXELS);
        std::mt19937 random(7);
        for (uint32_t& p : f) p = random();
        return f;
    }();
    return frame;
}

// Planes for one 4:2:0 picture, chroma halved both ways. Members are initialized in declaration
// order, so y must stay ahead of cb and cr, which take their size from it.
struct yuv_buffers {
    int width, height;
    std::vector<uint8_t> y, cb, cr;
    // At scale 3 the picture is 1920 x 1080: y holds 2,073,600 bytes, cb and cr 518,400 each.
    explicit yuv_buffers(int scale)
        : width(GFX_WIDTH * scale),
          height(GFX_HEIGHT * scale),
          y(static_cast<size_t>(width) * height),
          cb(y.size() / 4),
          cr(y.size() / 4) {}
};

void BM_FrameToYuv420(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    yuv_buffers b(scale);
    // Holds bare pointers into b, so b must outlive it and its vectors must not be resized.
    const yuv420_planes planes{b.y.data(), b.cb.data(), b.cr.data(),
                               b.width,    b.width / 2, b.width / 2};
    for (auto _ : state) {
        frame_to_yuv420(noise_frame().data(), scale, planes);
        // Makes the compiler treat the written planes as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameToYuv420)->Arg(1)->Arg(3);

// The floor: the planes written once, with no arithmetic.
void BM_Yuv420Floor(benchmark::State& state) {
    yuv_buffers b(static_cast<int>(state.range(0)));
    uint8_t v = 0;
    for (auto _ : state) {
        // The value changes on each pass, wrapping from 255 to 0, so no pass rewrites the bytes
        // already there.
        std::memset(b.y.data(), ++v, b.y.size());
        std::memset(b.cb.data(), v, b.cb.size());
        std::memset(b.cr.data(), v, b.cr.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Yuv420Floor)->Arg(1)->Arg(3);

void BM_FrameToRgb24(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // The cast comes first so that the whole product is computed in size_t.
    std::vector<uint8_t> rgb(static_cast<size_t>(GFX_FRAME_PIXELS) * scale * scale * 3);
    for (auto _ : state) {
        frame_to_rgb24(noise_frame().data(), scale, rgb.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameToRgb24)->Arg(3);

// The recorder's bgr0 frames, the same scaler as the window's fast present, beside the floor of
// writing as many bytes.
void BM_FrameToBgr0(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // Bytes per output row, four to a pixel: 7,680 at scale 3.
    const int stride = GFX_WIDTH * scale * 4;
    std::vector<uint8_t> out(static_cast<size_t>(stride) * GFX_HEIGHT * scale);
    for (auto _ : state) {
        frame_to_bgr0(noise_frame().data(), scale, out.data(), stride);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameToBgr0)->Arg(1)->Arg(3);

void BM_Bgr0Floor(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // As many bytes as BM_FrameToBgr0 writes at the same scale: 921,600 at scale 1.
    std::vector<uint8_t> out(static_cast<size_t>(GFX_FRAME_PIXELS) * scale * scale * 4);
    uint8_t v = 0;
    for (auto _ : state) {
        std::memset(out.data(), ++v, out.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Bgr0Floor)->Arg(1)->Arg(3);
}  // namespace
