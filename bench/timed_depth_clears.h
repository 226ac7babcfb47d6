// Timing of every gfx3d_clear_zbuffer call the bench binary makes, the demo's own included:
// the bench links with the clear wrapped (bench/CMakeLists.txt), so the demo's frame function
// is measured as it is, without a hook in its code.
#pragma once

#include <cstdint>

// While on, each clear on the calling thread adds its wall time and one call to the totals.
void time_depth_clears(bool on);
struct depth_clear_totals {
    double seconds = 0.0;
    uint64_t calls = 0;
    double* last_buffer = nullptr;  // the depth buffer of the last call
};
depth_clear_totals depth_clears_timed();  // since the last call of time_depth_clears(true)
