// The wrapped gfx3d_clear_zbuffer: the linker sends every call of the function (by its C++
// symbol) to the __wrap_ function below, which times the engine's own, __real_, while timing
// is on.
#include "timed_depth_clears.h"

#include <chrono>

extern "C" void __real__Z19gfx3d_clear_zbufferPd(double* zbuffer);

namespace {
thread_local bool timing = false;
thread_local depth_clear_totals totals;
}  // namespace

void time_depth_clears(bool on) {
    timing = on;
    if (on) totals = {};
}

depth_clear_totals depth_clears_timed() {
    return totals;
}

extern "C" void __wrap__Z19gfx3d_clear_zbufferPd(double* zbuffer) {
    if (!timing) {
        __real__Z19gfx3d_clear_zbufferPd(zbuffer);
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    __real__Z19gfx3d_clear_zbufferPd(zbuffer);
    totals.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    totals.calls++;
    totals.last_buffer = zbuffer;
}
