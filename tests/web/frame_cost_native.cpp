// The native half of the browser/native frame cost comparison: the demo's frame function timed
// call by call over the same frames as the page's timing mode (?bench=N&start=T&step=D), on one
// thread, as the page draws.
//   frame_cost_native N T D   (run where ./assets is)
// prints {"frames": N, "median_ms": ..., "mean_ms": ...}.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "frame.h"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: frame_cost_native FRAMES START STEP\n");
        return 2;
    }
    const long frames = std::strtol(argv[1], nullptr, 10);
    uint32_t ticks = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const uint32_t step = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (frames < 1) return 2;

    demo_load_assets();
    demo_set_threads(1);
    std::fflush(stdout);
    demo_timeline timeline;
    std::vector<double> ms;
    for (long k = 0; k < frames; k++, ticks += step) {
        const auto before = std::chrono::steady_clock::now();
        demo_frame(pixels, &timeline, ticks);
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - before;
        ms.push_back(spent.count());
    }
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    std::sort(ms.begin(), ms.end());
    const size_t mid = ms.size() / 2;
    const double median = ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    std::printf("{\"frames\": %ld, \"median_ms\": %.4f, \"mean_ms\": %.4f}\n", frames, median,
                mean);
    return 0;
}
