// Depth buffer clears: whole rows of the calling thread's band, or for a tracked buffer only the
// columns that the engine's triangles wrote since the last clear.
#include "gfx3d_depth_rows.h"

#include <algorithm>

#include "band_rows.h"
#include <marzipan/gfx3d.h>

namespace gfx3d_detail {
namespace {

constexpr int kTrackedBuffers = 4;
depth_rows tracked[kTrackedBuffers];
int tracked_count = 0;

void mark_all_written(depth_rows* d) {
    std::fill_n(d->lo, GFX_HEIGHT, int16_t{0});
    std::fill_n(d->hi, GFX_HEIGHT, int16_t{GFX_WIDTH - 1});
}

}  // namespace

depth_rows* tracked_rows(const double* zbuffer) {
    if (tracked_count == 0) return nullptr;
    for (depth_rows& d : tracked)
        if (d.buffer == zbuffer) return &d;
    return nullptr;
}

}  // namespace gfx3d_detail

using gfx3d_detail::depth_rows;

void gfx3d_clear_zbuffer(double* zbuffer) {
    const auto rows = gfx_band_detail::band_rows();
    depth_rows* d = gfx3d_detail::tracked_rows(zbuffer);
    if (!d) {
        std::fill(zbuffer + rows.first * GFX_WIDTH, zbuffer + rows.end * GFX_WIDTH,
                  GFX3D_DEPTH_CLEAR);
        return;
    }
    for (int32_t r = rows.first; r < rows.end; r++) {
        if (d->lo[r] > d->hi[r]) continue;
        double* row = zbuffer + r * GFX_WIDTH;
        std::fill(row + d->lo[r], row + d->hi[r] + 1, GFX3D_DEPTH_CLEAR);
        d->lo[r] = GFX_WIDTH;
        d->hi[r] = -1;
    }
}

namespace {
// The registry changes only outside banded draws, where no other thread reads it.
bool inside_a_banded_draw() {
    return gfx_band_detail::current.pool != nullptr;
}
}  // namespace

void gfx3d_track_zbuffer(double* zbuffer) {
    using gfx3d_detail::tracked;
    if (!zbuffer || inside_a_banded_draw()) return;
    depth_rows* d = gfx3d_detail::tracked_rows(zbuffer);
    if (!d) {
        d = std::find_if(std::begin(tracked), std::end(tracked),
                         [](const depth_rows& t) { return t.buffer == nullptr; });
        if (d == std::end(tracked)) return;  // all slots taken: this buffer keeps full clears
        d->buffer = zbuffer;
        gfx3d_detail::tracked_count++;
    }
    // Nothing is known of what the buffer holds yet: the first clear rewrites everything.
    gfx3d_detail::mark_all_written(d);
}

void gfx3d_untrack_zbuffer(double* zbuffer) {
    if (inside_a_banded_draw()) return;
    if (depth_rows* d = gfx3d_detail::tracked_rows(zbuffer); d && zbuffer) {
        d->buffer = nullptr;
        gfx3d_detail::tracked_count--;
    }
}
