// What the machine charges a pool of two bands, apart from any drawing: how much more a band
// pays to read lines the other band's thread wrote than lines it wrote itself, and how much
// slower each band's private work (arithmetic, or lines of memory) runs when both bands work at
// once than when one works alone. Two-thread frame ratios are read against these: where
// cross-core lines cost several times local ones, the shared mesh preparation costs that much
// more, and where work slows when two cores run, no split reaches half the one-thread time.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <marzipan/bands.h>

namespace {

using clock_type = std::chrono::steady_clock;

// A pool of two bands with its threads bound to CPUs of their own, as the demo's are, so that
// the two bands never share a CPU; null (with the case skipped) without a second thread.
gfx_bands* two_bound_bands(benchmark::State& state) {
    gfx_bands* pool = gfx_bands_create(2);
    if (gfx_bands_count(pool) == 2) {
        gfx_bands_bind_threads(pool);
        return pool;
    }
    state.SkipWithError("no second band thread");
    gfx_bands_destroy(pool);
    return nullptr;
}

// The CPUs the bound bands run on, as counters: on a virtual machine the ratios can depend on
// which two the pool was bound to (two that share a cache pass lines at local cost).
void report_cpus(benchmark::State& state, gfx_bands* pool) {
    int cpus[2] = {-1, -1};
    gfx_bands_draw(pool, [&](const gfx_band& band) { cpus[band.index] = sched_getcpu(); });
    state.counters["cpu_band0"] = cpus[0];
    state.counters["cpu_band1"] = cpus[1];
}

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

constexpr size_t kLineDoubles = 64 / sizeof(double);
constexpr size_t kSharedBytes = 2u << 20;  // about what a dense mesh's shared vertices take

// Seconds band `reader` took to read every line of `lines`, which band `writer` wrote in the
// run of the pool before.
double timed_reads(gfx_bands* pool, std::vector<double>& lines, int writer, int reader) {
    gfx_bands_draw(pool, [&](const gfx_band& band) {
        if (band.index != writer) return;
        for (size_t i = 0; i < lines.size(); i += kLineDoubles) lines[i] += 1.0;
    });
    double seconds = 0.0;
    gfx_bands_draw(pool, [&](const gfx_band& band) {
        if (band.index != reader) return;
        const clock_type::time_point t0 = clock_type::now();
        double sum = 0.0;
        for (size_t i = 0; i < lines.size(); i += kLineDoubles) sum += lines[i];
        benchmark::DoNotOptimize(sum);
        seconds = seconds_since(t0);
    });
    return seconds;
}

void BM_line_sharing(benchmark::State& state) {
    gfx_bands* pool = two_bound_bands(state);
    if (!pool) return;
    std::vector<double> lines(kSharedBytes / sizeof(double), 1.0);
    double own = 0.0, other = 0.0;
    for (auto _ : state) {
        own += timed_reads(pool, lines, 1, 1);
        other += timed_reads(pool, lines, 0, 1);
    }
    const double reads = static_cast<double>(state.iterations()) * (kSharedBytes / 64);
    state.counters["own_ns_per_line"] = own * 1e9 / reads;
    state.counters["other_ns_per_line"] = other * 1e9 / reads;
    state.counters["other_vs_own"] = other / own;
    report_cpus(state, pool);
    gfx_bands_destroy(pool);
}
BENCHMARK(BM_line_sharing)->Name("machine/line_sharing")->Iterations(400);

// About half a millisecond of libm work on the band's own data, as the plasma does.
void libm_work(int band) {
    double sum = 0.0;
    for (int i = 0; i < 48000; i++) sum += std::sin(band + i * 1e-3);
    benchmark::DoNotOptimize(sum);
}

// Each band's own 4 MB, about what a dense mesh's transform reads and writes, a line at a time:
// work that is held up by the caches and memory the two cores share rather than by arithmetic.
constexpr size_t kPrivateBytes = 4u << 20;

void memory_work(int band) {
    // Made when the case first runs, not whenever the bench starts.
    static std::vector<double> private_lines[2] = {
        std::vector<double>(kPrivateBytes / sizeof(double), 1.0),
        std::vector<double>(kPrivateBytes / sizeof(double), 1.0)};
    std::vector<double>& lines = private_lines[band];
    double sum = 0.0;
    for (size_t i = 0; i < lines.size(); i += kLineDoubles) {
        sum += lines[i];
        lines[i + 1] = sum;
    }
    benchmark::DoNotOptimize(sum);
}

// The worker band's time for work(band) with both bands working at once, against it working
// alone.
template <void (*Work)(int)>
void BM_together_vs_alone(benchmark::State& state) {
    gfx_bands* pool = two_bound_bands(state);
    if (!pool) return;
    double alone = 0.0, together = 0.0;
    auto pass = [&](bool both, double* seconds) {
        double band_seconds[2] = {0.0, 0.0};
        gfx_bands_draw(pool, [&](const gfx_band& band) {
            if (!both && band.index == 0) return;
            const clock_type::time_point t0 = clock_type::now();
            Work(band.index);
            band_seconds[band.index] = seconds_since(t0);
        });
        *seconds += band_seconds[1];  // the worker's band, timed alike in both passes
    };
    double warm_up = 0.0;  // the first touch of each band's data is not timed
    pass(true, &warm_up);
    for (auto _ : state) {
        pass(false, &alone);
        pass(true, &together);
    }
    state.counters["alone_us"] = alone * 1e6 / static_cast<double>(state.iterations());
    state.counters["together_us"] = together * 1e6 / static_cast<double>(state.iterations());
    state.counters["together_vs_alone"] = together / alone;
    report_cpus(state, pool);
    gfx_bands_destroy(pool);
}
BENCHMARK(BM_together_vs_alone<libm_work>)->Name("machine/work_together")->Iterations(2000);
BENCHMARK(BM_together_vs_alone<memory_work>)->Name("machine/memory_together")->Iterations(2000);

}  // namespace
