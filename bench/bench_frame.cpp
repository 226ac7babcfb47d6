// Benchmarks: the frame's clear, the plasma and a whole headless frame, each beside the floor
// it is judged against (a memset of the frame; the plasma's 115,200 bare libm calls).
// frame/ratios measures judged case and floor alternately in the same run and reports
// cls_vs_memset (target <= 1.3) and plasma_vs_libm (target <= 0.6).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "frame.h"
#include "plasma.h"
#include "scenes.h"
#include "scroller.h"
#include <marzipan/gfx.h>
#include <marzipan/gfx3d.h>

namespace {
constexpr uint32_t kTicks = 123457;  // an arbitrary mid-run tick count
constexpr int kGridColumns = 160, kGridRows = 180;

std::vector<uint32_t> frame_buffer() {
    return std::vector<uint32_t>(GFX_BUFFER_PIXELS, 0);
}

// The arguments of the three sines and one cosine plasma_pix evaluates for every sample of
// the frame at kTicks, computed once so that the floor times the libm calls alone.
struct libm_arguments {
    std::vector<double> sines, cosines;
};

libm_arguments plasma_arguments(uint32_t ticks) {
    libm_arguments args;
    const double t = static_cast<double>(ticks) / 499.0;
    for (int i = 0; i < kGridRows; i++)
        for (int j = 0; j < kGridColumns; j++) {
            const double X = j, Y = i;
            const double inner_a = Y / 32.0 + t;
            const double inner_b = Y / 110.0 + t / 55.0;
            args.sines.push_back(inner_a);
            args.sines.push_back((X / 16.0 + std::sin(inner_a) * 8.0) + 4.0 * t);
            args.sines.push_back(inner_b);
            args.cosines.push_back((Y / 44.0 + t) + std::sin(inner_b) * (X / 44.0));
        }
    return args;
}

void libm_calls(const libm_arguments& args) {
    for (double a : args.sines) benchmark::DoNotOptimize(std::sin(a));
    for (double a : args.cosines) benchmark::DoNotOptimize(std::cos(a));
}

void memset_frame(uint32_t* dest) {
    std::memset(dest, 0, GFX_FRAME_PIXELS * sizeof(uint32_t));
    benchmark::DoNotOptimize(dest);
    benchmark::ClobberMemory();
}

void cls_frame(uint32_t* dest) {
    gfx_cls(dest, 0);
    benchmark::DoNotOptimize(dest);
    benchmark::ClobberMemory();
}

void plasma(uint32_t* dest) {
    plasma_frame(dest, kTicks);
    benchmark::DoNotOptimize(dest);
    benchmark::ClobberMemory();
}

void BM_memset_frame(benchmark::State& state) {
    std::vector<uint32_t> px = frame_buffer();
    for (auto _ : state) memset_frame(px.data());
    state.SetBytesProcessed(state.iterations() * GFX_FRAME_PIXELS * 4);
}
BENCHMARK(BM_memset_frame)->Name("frame/floor_memset");

void BM_gfx_cls(benchmark::State& state) {
    std::vector<uint32_t> px = frame_buffer();
    for (auto _ : state) cls_frame(px.data());
    state.SetBytesProcessed(state.iterations() * GFX_FRAME_PIXELS * 4);
}
BENCHMARK(BM_gfx_cls)->Name("frame/gfx_cls");

void BM_libm_floor(benchmark::State& state) {
    const libm_arguments args = plasma_arguments(kTicks);
    for (auto _ : state) libm_calls(args);
    state.SetItemsProcessed(state.iterations() * (args.sines.size() + args.cosines.size()));
}
BENCHMARK(BM_libm_floor)->Name("frame/floor_plasma_libm")->Unit(benchmark::kMicrosecond);

void BM_plasma_frame(benchmark::State& state) {
    std::vector<uint32_t> px = frame_buffer();
    for (auto _ : state) plasma(px.data());
    state.SetItemsProcessed(state.iterations() * kGridColumns * kGridRows);
}
BENCHMARK(BM_plasma_frame)->Name("frame/plasma_frame")->Unit(benchmark::kMicrosecond);

// Loads the demo's assets once, from ./assets or else from $BENCH_ASSETS_DIR/assets, the way
// the demo does (relative names, so the loaders run inside that directory). Without any
// assets the frame is drawn with what there is: plasma only.
bool load_assets_once() {
    static const bool loaded = [] {
        namespace fs = std::filesystem;
        const char* from_env = std::getenv("BENCH_ASSETS_DIR");
        const char* dirs[] = {".", from_env ? from_env : "."};
        for (const char* dir : dirs) {
            if (!fs::is_directory(fs::path(dir) / "assets")) continue;
            const fs::path here = fs::current_path();
            fs::current_path(dir);
            demo_load_assets();
            fs::current_path(here);
            return true;
        }
        return false;
    }();
    return loaded;
}

double thread_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double process_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The demo's frame function with threads:N bands (the demo's default is 2), over one whole
// cycle of the timeline, so that every thread count is timed on the same frames (their cost
// varies by a factor of two across the cycle). The time is wall time; cpu_total_us is the CPU
// time of all threads per frame.
constexpr int kCycleFrames = 2800;

void BM_demo_frame(benchmark::State& state) {
    const bool assets = load_assets_once();
    demo_set_threads(static_cast<int>(state.range(0)));
    demo_timeline timeline;
    uint32_t ticks = 0;
    demo_frame(pixels, &timeline, ticks);  // the pool starts outside the timing
    const double cpu0 = process_seconds();
    for (auto _ : state) {
        demo_frame(pixels, &timeline, ticks);
        ticks += 16;
        benchmark::ClobberMemory();
    }
    state.counters["cpu_total_us"] =
        (process_seconds() - cpu0) * 1e6 / static_cast<double>(state.iterations());
    state.SetLabel(assets ? "with assets" : "no assets: plasma only");
}
BENCHMARK(BM_demo_frame)
    ->Name("frame/demo_frame")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(kCycleFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One draw of a frame with `bands` (null: on the calling thread alone), in wall seconds.
double timed_draw(const demo_frame_info& info, uint32_t ticks, gfx_bands* bands) {
    const auto t0 = std::chrono::steady_clock::now();
    demo_draw(pixels, info, ticks, bands);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The counters of a run that drew each frame on one thread (one: seconds in all) and with two
// (two).
void report_pair(benchmark::State& state, double one, double two, bool assets) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["one_thread_us"] = one * 1e6 / frames;
    state.counters["two_threads_us"] = two * 1e6 / frames;
    state.counters["two_vs_one"] = two / one;
    state.SetLabel(assets ? "with assets" : "no assets: plasma only");
}

// What the paired runs start from: the assets, a pool of two bands with its threads bound to
// CPUs as the viewer's are, and the timeline, with one frame drawn so that the split settles.
struct paired_run {
    bool assets = load_assets_once();
    gfx_bands* pool = gfx_bands_create(2);
    demo_timeline timeline;
    uint32_t ticks = 0;
    paired_run() {
        gfx_bands_bind_threads(pool);
        demo_draw(pixels, demo_advance(&timeline), ticks, pool);
    }
    ~paired_run() { gfx_bands_destroy(pool); }
    paired_run(const paired_run&) = delete;
    paired_run& operator=(const paired_run&) = delete;
};

// Every frame of one cycle drawn twice, on the calling thread alone and with a pool of two
// bands, one right after the other (in turns, which goes first), so that the two thread counts
// are timed on the same frame at nearly the same moment: a machine whose speed drifts from
// second to second, as shared ones do, moves both alike. With awake:0 the pool's worker has gone
// to sleep, a little over its spin before each of its frames (demo_frame_paced has it sleep for
// most of a frame, as in the demo). With awake:1 each timed draw follows an untimed draw of the
// same frame with the same thread count, so that the worker is still spinning, as when frames
// follow each other without a pause, and both thread counts find the frame's data equally warm
// in the caches. Reports the wall time of each and their ratio.
void BM_demo_frame_pairs(benchmark::State& state) {
    const bool awake = state.range(0) != 0;
    paired_run run;
    double one = 0.0, two = 0.0;
    bool pool_first = false;
    for (auto _ : state) {
        const demo_frame_info info = demo_advance(&run.timeline);
        run.ticks += 16;
        auto timed = [&](gfx_bands* bands) {
            if (awake) demo_draw(pixels, info, run.ticks, bands);
            return timed_draw(info, run.ticks, bands);
        };
        if (pool_first) {
            two += timed(run.pool);
            one += timed(nullptr);
        } else {
            one += timed(nullptr);
            two += timed(run.pool);
        }
        pool_first = !pool_first;
    }
    report_pair(state, one, two, run.assets);
}
BENCHMARK(BM_demo_frame_pairs)
    ->Name("frame/demo_frame_pairs")
    ->ArgName("awake")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kCycleFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Frames at the display's pace, as in the demo: each draw starts on a beat of `beat_us`
// microseconds after a sleep, so that the pool's worker has gone to sleep before every frame.
// The beats take turns: with two threads on the first of each pair, so that the pool runs at a
// steady pace (one frame every two beats, 60 a second with the default beat), and on one thread
// on the second. Each beat draws a new frame once, two after the one before, as the demo draws
// its frames: both thread counts find in the caches what the frame before left there (drawing
// the same frame twice would give the second draw its data warm). Every other frame of the
// cycle, to keep the run short. Reports the wall time of each and their ratio.
void BM_demo_frame_paced(benchmark::State& state) {
    const std::chrono::microseconds beat(state.range(0));
    paired_run run;
    double one = 0.0, two = 0.0;
    auto next = std::chrono::steady_clock::now();
    auto timed = [&](gfx_bands* bands) {
        demo_frame_info info{};
        for (int k = 0; k < 2; k++) {
            info = demo_advance(&run.timeline);
            run.ticks += 16;
        }
        next += beat;
        std::this_thread::sleep_until(next);
        return timed_draw(info, run.ticks, bands);
    };
    for (auto _ : state) {
        two += timed(run.pool);
        one += timed(nullptr);
    }
    report_pair(state, one, two, run.assets);
}
BENCHMARK(BM_demo_frame_paced)
    ->Name("frame/demo_frame_paced")
    ->ArgName("beat_us")
    ->Arg(8333)
    ->Iterations(kCycleFrames / 4)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Frames at a steady 60 a second, as the demo's window draws them, with a pool of two threads
// bound as the demo binds its own, drawing on bands:1 or bands:2 of them (gfx_bands_set_active).
// Reports, per frame, the processor time of the pool's worker (the process's time less the
// calling thread's: the bench runs no other thread) and of the calling thread, and the wall
// time of the draw. 300 frames of the cycle, five seconds.
void BM_demo_frame_steady(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    paired_run run;
    gfx_bands_set_active(run.pool, bands);
    const std::chrono::microseconds frame(16667);
    double drawing = 0.0;
    auto next = std::chrono::steady_clock::now();
    const double process0 = process_seconds(), thread0 = thread_seconds();
    for (auto _ : state) {
        const demo_frame_info info = demo_advance(&run.timeline);
        run.ticks += 16;
        next += frame;
        std::this_thread::sleep_until(next);
        drawing += timed_draw(info, run.ticks, run.pool);
    }
    const double frames = static_cast<double>(state.iterations());
    const double caller = thread_seconds() - thread0;
    state.counters["worker_cpu_us"] = (process_seconds() - process0 - caller) * 1e6 / frames;
    state.counters["caller_cpu_us"] = caller * 1e6 / frames;
    state.counters["draw_us"] = drawing * 1e6 / frames;
    state.SetLabel(run.assets ? "with assets" : "no assets: plasma only");
}
BENCHMARK(BM_demo_frame_steady)
    ->Name("frame/demo_frame_steady")
    ->ArgName("bands")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The depth clears of one whole cycle of demo frames on one thread, in wall time per frame:
// first with the scenes' depth buffer cleared whole at every clear (untracked), then with the
// dirty-row clears the demo uses (tracked). Every scene clears the buffer before it draws, so
// the bench draws the frame's scenes itself, in demo_draw's order, and times a clear of its own
// right before each: that clear finds the buffer as the scene's own would, which then finds
// nothing left to clear and is not timed. Each pass starts with one untimed frame, so that the
// tracked pass's first clear, a full one, is not counted.
struct timed_clears {
    double seconds = 0.0;
    uint64_t calls = 0;
};

void timed_clear(timed_clears* t) {
    const auto t0 = std::chrono::steady_clock::now();
    gfx3d_clear_zbuffer(zbuffer);
    t->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t->calls++;
}

// demo_draw on the calling thread, with a timed clear before each scene.
void draw_with_timed_clears(const demo_frame_info& info, uint32_t ticks, timed_clears* t) {
    gfx_cls(pixels, 0);
    plasma_frame(pixels, ticks);
    timed_clear(t);
    mcakemodel(pixels, ticks, info.mcake_x, 0.0, 1.0);
    timed_clear(t);
    cakemodel(pixels, ticks, info.cake_x, 0.0, 0.0);
    timed_clear(t);
    crtmodel(pixels, ticks, info.monitor_x, 0.0, 0.0);
    timed_clear(t);
    if (info.screen == 1)
        crtscrmodel(pixels, ticks, info.monitor_x, 0.0, 0.0);
    else
        crtscrmodel2(pixels, ticks, info.monitor_x, 0.0, 0.0);
    timed_clear(t);
    sharkmodel(pixels, ticks, info.shark_x, 0.0, 0.0);
    scroller_draw(pixels, ticks);
}

void BM_demo_depth_clears(benchmark::State& state) {
    const bool assets = load_assets_once();
    demo_timeline timeline;
    uint32_t ticks = 0;
    auto cycle = [&] {
        timed_clears untimed, timed;
        draw_with_timed_clears(demo_advance(&timeline), ticks, &untimed);
        for (int f = 0; f < kCycleFrames; f++) {
            draw_with_timed_clears(demo_advance(&timeline), ticks, &timed);
            ticks += 16;
        }
        return timed;
    };
    timed_clears full, dirty;
    for (auto _ : state) {
        gfx3d_untrack_zbuffer(zbuffer);
        full = cycle();
        gfx3d_track_zbuffer(zbuffer);
        dirty = cycle();
    }
    state.counters["clears_per_frame"] = static_cast<double>(dirty.calls) / kCycleFrames;
    state.counters["full_us"] = full.seconds * 1e6 / kCycleFrames;
    state.counters["dirty_rows_us"] = dirty.seconds * 1e6 / kCycleFrames;
    state.counters["dirty_vs_full"] = dirty.seconds / full.seconds;
    state.SetLabel(assets ? "with assets" : "no assets");
}
BENCHMARK(BM_demo_depth_clears)
    ->Name("frame/demo_depth_clears")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Ratio of the median thread CPU times of `rounds` alternating runs of judged and floor: CPU
// time and alternation keep other processes on a busy machine out of the comparison.
template <typename Judged, typename Floor>
double median_ratio(int rounds, Judged judged, Floor floor) {
    std::vector<double> a, b;
    for (int r = 0; r < rounds; r++) {
        const double t0 = thread_seconds();
        judged();
        const double t1 = thread_seconds();
        floor();
        const double t2 = thread_seconds();
        a.push_back(t1 - t0);
        b.push_back(t2 - t1);
    }
    std::nth_element(a.begin(), a.begin() + rounds / 2, a.end());
    std::nth_element(b.begin(), b.begin() + rounds / 2, b.end());
    return a[rounds / 2] / b[rounds / 2];
}

void BM_ratios(benchmark::State& state) {
    std::vector<uint32_t> px = frame_buffer();
    const libm_arguments args = plasma_arguments(kTicks);
    double cls = 0, plasma_ratio = 0;
    for (auto _ : state) {
        cls = median_ratio(
            401, [&] { cls_frame(px.data()); }, [&] { memset_frame(px.data()); });
        plasma_ratio = median_ratio(
            41, [&] { plasma(px.data()); }, [&] { libm_calls(args); });
    }
    state.counters["cls_vs_memset"] = cls;
    state.counters["plasma_vs_libm"] = plasma_ratio;
}
BENCHMARK(BM_ratios)->Name("frame/ratios")->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
