// The colour window_probe fills frame `index` with (0xRRGGBB), so that a screenshot tells which
// frame is on screen: an odd multiplier keeps the colours of 2^24 frames in a row apart.
#pragma once

#include <cstdint>

inline uint32_t probe_colour(uint64_t index) {
    return static_cast<uint32_t>((index + 1) * 0x9E3779u) & 0xFFFFFFu;
}
