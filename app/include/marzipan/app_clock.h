// SPDX-License-Identifier: Zlib
// app_clock: which picture a moment shows. Header-only and free of SDL, so that the window, the
// recorder and the browser page compute the same moments.
//
// Two clocks give a frame its `ticks` (milliseconds, wrapping at 2^32) and its `step` (timeline
// steps):
// - per frame: step counts the frames drawn, one each, whatever time they take;
// - in step: a frame drawn for the moment t (seconds) has ticks = floor(1000 t) mod 2^32 and
//   step = floor(60 t), so the same moment of the music always shows the same picture, at any
//   frame rate. Both floors are taken in integer arithmetic.
// At 60 frames per second from 0 the two clocks step alike.
#pragma once

#include <cstdint>

struct app_moment {
    uint32_t ticks;  // floor(1000 t) modulo 2^32
    uint64_t step;   // floor(60 t)
};

// Frame k (counted from 0) of a recording at fps frames per second (1..1000) that starts from_ms
// milliseconds in: t = from_ms / 1000 + k / fps exactly. Exact for from_ms below 2^40 and k below
// 2^40.
inline app_moment app_moment_of_frame(uint64_t from_ms, uint64_t k, uint32_t fps) {
    const uint64_t f = fps ? fps : 1;
    // 1000 t = from_ms + 1000 k / fps; 60 t = 3 (from_ms fps + 1000 k) / (50 fps).
    const uint64_t ticks = from_ms + (1000 * k) / f;
    const uint64_t step = (3 * (from_ms * f + 1000 * k)) / (50 * f);
    return {static_cast<uint32_t>(ticks), step};
}

// The moment `us` microseconds after a run's first frame (a window's or a page's clock).
inline app_moment app_moment_of_microseconds(uint64_t us) {
    return {static_cast<uint32_t>(us / 1000), (3 * us) / 50000};
}
