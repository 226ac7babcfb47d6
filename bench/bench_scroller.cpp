// Benchmarks: the scroller's frame against its floor, on a strip of the real shape (a 20-row
// font and the 576-character message).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "scroller.h"
#include "scroller_strip.h"
#include <marzipan/gfx.h>

namespace {
constexpr int kHeight = 20;

// A 944 x 20 sheet with ink and background in every glyph; installed once for the whole run.
void load_strip() {
    static std::vector<uint8_t> sheet;
    if (!sheet.empty()) return;
    sheet.resize(944 * kHeight);
    for (size_t p = 0; p < sheet.size(); p++) sheet[p] = (p * 7 + p / 944) % 3 ? 255 : 0;
    font = sheet.data();
    font_width = 944;
    font_height = kHeight;
    scroller_build_strip(message);
}

std::vector<uint32_t>& frame_buffer() {
    static std::vector<uint32_t> buffer(GFX_BUFFER_PIXELS);
    return buffer;
}

void BM_ScrollerFrame(benchmark::State& state) {
    load_strip();
    uint32_t* dest = frame_buffer().data();
    uint32_t ticks = 0;
    for (auto _ : state) {
        scroller_frame(dest, ticks += 16);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollerFrame);

// The work no scroller can avoid: 640 sines, and 640 x 20 bytes copied down the columns of the
// wave-shifted band, with no limit, no strip end and no clipping to check.
[[gnu::noinline]] void scroller_floor(uint32_t* dest, uint32_t ticks, int32_t position) {
    const double phase = ticks / 400.0;
    int32_t tops[GFX_WIDTH];
    for (int i = 0; i < GFX_WIDTH; i++)
        tops[i] = 310 + static_cast<int32_t>(std::sin(i / 80.0 - phase) * 16.0);
    const uint8_t* in = text + position * kHeight + 12800;
    for (int i = 0; i < GFX_WIDTH; i++) {
        uint32_t* out = dest + tops[i] * GFX_WIDTH + i;
        for (int j = 0; j < kHeight; j++, out += GFX_WIDTH) *out = 0u - *in++;
    }
}

void BM_ScrollerFloor(benchmark::State& state) {
    load_strip();
    uint32_t* dest = frame_buffer().data();
    uint32_t ticks = 0;
    int32_t position = 0;
    for (auto _ : state) {
        position = (position + 3) % 8499;
        scroller_floor(dest, ticks += 16, position);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollerFloor);
}  // namespace
