// A frame buffer with a guard band behind the frame, and helpers to list what a draw changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <marzipan/gfx.h>

constexpr uint32_t kBackground = 0x12345678;

struct TestFrame {
    // The frame plus 8 rows of guard, all filled with kBackground.
    std::vector<uint32_t> px = std::vector<uint32_t>(GFX_FRAME_PIXELS + 8 * GFX_WIDTH, kBackground);
    uint32_t* data() { return px.data(); }
    uint32_t at(int x, int y) const { return px[y * GFX_WIDTH + x]; }

    // (x, y) of every frame pixel that no longer holds kBackground.
    std::set<std::pair<int, int>> changed() const {
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < GFX_FRAME_PIXELS; i++)
            if (px[i] != kBackground) out.insert({i % GFX_WIDTH, i / GFX_WIDTH});
        return out;
    }
    bool guard_intact() const {
        for (size_t i = GFX_FRAME_PIXELS; i < px.size(); i++)
            if (px[i] != kBackground) return false;
        return true;
    }
};

// Every pixel (x, y) for x in [x0, x1], y in [y0, y1].
inline std::set<std::pair<int, int>> pixel_box(int x0, int x1, int y0, int y1) {
    std::set<std::pair<int, int>> out;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) out.insert({x, y});
    return out;
}

using PixelSet = std::set<std::pair<int, int>>;

// One row of a drawing table: what to draw with `ink` and exactly which pixels it must change.
struct DrawCase {
    const char* name;
    std::function<void(uint32_t*)> draw;
    PixelSet expected;
};
inline void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

// Draws the case into a guarded frame: exactly the expected pixels change, all to `ink`, and
// nothing behind the frame is touched.
inline void expect_draws_exactly(const DrawCase& c, uint32_t ink) {
    TestFrame frame;
    c.draw(frame.data());
    EXPECT_EQ(frame.changed(), c.expected);
    EXPECT_TRUE(frame.guard_intact());
    for (auto [x, y] : c.expected) EXPECT_EQ(frame.at(x, y), ink) << x << "," << y;
}
