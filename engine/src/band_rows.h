// The calling thread's band, as the engine's drawing functions read it. Private to the engine.
#pragma once

#include <cstdint>

#include <marzipan/bands.h>

namespace gfx_band_detail {

struct thread_band {
    gfx_band band;
    gfx_bands* pool;  // the running pool inside gfx_bands_draw, null elsewhere
};
// Constant-initialised, so that reading it costs one load and no initialisation check.
extern thread_local constinit thread_band current;

// Frame rows first .. end - 1, which the calling thread may write.
struct row_range {
    int32_t first, end;
};

inline row_range band_rows() {
    return {current.band.first_row, current.band.end_row};
}

// Whether other bands draw the same calls at the same time (shared scratch is then off limits).
inline bool shared_with_other_bands() {
    return current.band.count > 1;
}

}  // namespace gfx_band_detail
