// Depth buffer clears: whole rows of the calling thread's band, or for a tracked buffer only the
// columns that the engine's triangles wrote since the last clear.
#include "gfx3d_depth_rows.h"

#include <algorithm>
#include <mutex>

#include "band_rows.h"
#include <marzipan/gfx3d.h>

namespace gfx3d_detail {
namespace {

constexpr int kTrackedBuffers = 4;
depth_rows tracked[kTrackedBuffers];
std::atomic<int> tracked_count{0};
std::mutex registry_mutex;  // held while slots are claimed and released

void mark_all_written(depth_rows* d) {
    std::fill_n(d->lo, GFX_HEIGHT, int16_t{0});
    std::fill_n(d->hi, GFX_HEIGHT, int16_t{GFX_WIDTH - 1});
}

}  // namespace

depth_rows* tracked_rows(const double* zbuffer) {
    if (!zbuffer || tracked_count.load(std::memory_order_acquire) == 0) return nullptr;
    for (depth_rows& d : tracked)
        if (d.buffer.load(std::memory_order_acquire) == zbuffer) return &d;
    return nullptr;
}

}  // namespace gfx3d_detail

using gfx3d_detail::depth_rows;

void gfx3d_clear_zbuffer(double* zbuffer) {
    if (!zbuffer) return;
    const auto rows = gfx_band_detail::band_rows();
    depth_rows* d = gfx3d_detail::tracked_rows(zbuffer);
    if (!d) {
        std::fill(zbuffer + rows.first * GFX_WIDTH, zbuffer + rows.end * GFX_WIDTH,
                  GFX3D_DEPTH_CLEAR);
        return;
    }
    for (int32_t r = rows.first; r < rows.end; r++) {
        double* row = zbuffer + r * GFX_WIDTH;
        int32_t lo = d->lo[r], hi = d->hi[r];
        // Outside lo..hi the row holds the clear value, unless the memory was written some
        // other way: a new buffer at the address of one freed while still tracked, above all.
        // One such entry is checked, and a row where it differs is cleared whole.
        const int32_t probe = lo > 0 ? 0 : hi < GFX_WIDTH - 1 ? GFX_WIDTH - 1 : -1;
        if (probe >= 0 && row[probe] != GFX3D_DEPTH_CLEAR) lo = 0, hi = GFX_WIDTH - 1;
        if (lo > hi) continue;
        std::fill(row + lo, row + hi + 1, GFX3D_DEPTH_CLEAR);
        d->lo[r] = GFX_WIDTH;
        d->hi[r] = -1;
    }
}

namespace {
// The registry changes only outside banded draws, where no other band reads it.
bool inside_a_banded_draw() {
    return gfx_band_detail::current.pool != nullptr;
}
}  // namespace

void gfx3d_track_zbuffer(double* zbuffer) {
    using gfx3d_detail::tracked;
    if (!zbuffer || inside_a_banded_draw()) return;
    std::lock_guard<std::mutex> lock(gfx3d_detail::registry_mutex);
    if (depth_rows* d = gfx3d_detail::tracked_rows(zbuffer)) {
        // Nothing is known of what the buffer holds now: the first clear rewrites everything.
        gfx3d_detail::mark_all_written(d);
        return;
    }
    depth_rows* d = std::find_if(std::begin(tracked), std::end(tracked), [](const depth_rows& t) {
        return t.buffer.load(std::memory_order_relaxed) == nullptr;
    });
    if (d == std::end(tracked)) return;  // all slots taken: this buffer keeps full clears
    gfx3d_detail::mark_all_written(d);
    d->buffer.store(zbuffer, std::memory_order_release);
    gfx3d_detail::tracked_count.fetch_add(1, std::memory_order_release);
}

void gfx3d_untrack_zbuffer(double* zbuffer) {
    if (!zbuffer || inside_a_banded_draw()) return;
    std::lock_guard<std::mutex> lock(gfx3d_detail::registry_mutex);
    if (depth_rows* d = gfx3d_detail::tracked_rows(zbuffer)) {
        d->buffer.store(nullptr, std::memory_order_release);
        gfx3d_detail::tracked_count.fetch_sub(1, std::memory_order_release);
    }
}
