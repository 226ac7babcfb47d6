// Dirty parts of tracked depth buffers: for each row, the columns that the engine's triangles
// may have written since the row was last cleared. Private to the renderer.
//
// A row belongs to one band at a time, so the bands of a run update disjoint rows; tracking is
// switched on and off only outside runs. A slot's columns are read and written only by the
// threads drawing into its buffer; the registry itself may change while other threads draw
// into other buffers: slots are claimed under a lock and published through their buffer
// pointer.
#pragma once

#include <atomic>
#include <cstdint>

#include <marzipan/gfx.h>

namespace gfx3d_detail {

struct depth_rows {
    std::atomic<double*> buffer;  // null: a free slot
    // Columns lo[r] .. hi[r] of row r may hold depths other than the clear value; lo > hi when
    // none can.
    int16_t lo[GFX_HEIGHT];
    int16_t hi[GFX_HEIGHT];
};

// The record of a tracked buffer, or null.
depth_rows* tracked_rows(const double* zbuffer);

// Marks columns col_lo .. col_hi of rows row_lo .. row_hi as written, clipped to the frame's
// columns and to rows first_row .. end_row - 1 (the caller's band).
inline void mark_written(depth_rows* d, int32_t col_lo, int32_t col_hi, int32_t row_lo,
                         int32_t row_hi, int32_t first_row, int32_t end_row) {
    if (col_lo < 0) col_lo = 0;
    if (col_hi > GFX_WIDTH - 1) col_hi = GFX_WIDTH - 1;
    if (row_lo < first_row) row_lo = first_row;
    if (row_hi > end_row - 1) row_hi = end_row - 1;
    if (col_lo > col_hi) return;
    for (int32_t r = row_lo; r <= row_hi; r++) {
        if (col_lo < d->lo[r]) d->lo[r] = static_cast<int16_t>(col_lo);
        if (col_hi > d->hi[r]) d->hi[r] = static_cast<int16_t>(col_hi);
    }
}

}  // namespace gfx3d_detail
