// A frame buffer with guard rows before and after it, for draws that must never leave the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/frame_fixture.h"

struct GuardedFrame {
    static constexpr size_t kGuard = 16 * GFX_WIDTH;
    std::vector<uint32_t> px =
        std::vector<uint32_t>(kGuard + GFX_FRAME_PIXELS + kGuard, kBackground);

    uint32_t* frame() { return px.data() + kGuard; }
    bool guards_intact() const {
        for (size_t i = 0; i < kGuard; i++)
            if (px[i] != kBackground || px[px.size() - 1 - i] != kBackground) return false;
        return true;
    }
};
