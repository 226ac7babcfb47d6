/*
 * Checks the plasma picture in two ways: a few samples against known colours, and whole frames
 * against the function that computes one sample. Samples form a 160 x 180 grid, and sample (x, y)
 * lands on pixel (4x, 2y) of the frame. Time is the tick count divided by 499.0, and the tests
 * must use the same divisor as the frame for exact equality to hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plasma.h"
#include <marzipan/gfx.h>

namespace {
struct SampleCase {
    uint32_t ticks;
    int x, y;
    uint32_t expected;
};

class PlasmaSample : public testing::TestWithParam<SampleCase> {};

TEST_P(PlasmaSample, MatchesKnownValue) {
    const SampleCase& c = GetParam();
    EXPECT_EQ(plasma_pix(c.x, c.y, c.ticks / 499.0), c.expected);
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS, 0);
    plasma_frame(frame.data(), c.ticks);
    // Sample (8, 0) is at index 32, for example.
    EXPECT_EQ(frame[2 * c.y * GFX_WIDTH + 4 * c.x], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Samples, PlasmaSample,
                         testing::Values(SampleCase{0, 0, 0, 0x00008000},
                                         SampleCase{0, 8, 0, 0x0000BD00},
                                         SampleCase{1000, 0, 0, 0x00006900}),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             const SampleCase& c = info.param;
                             return "ticks_" + std::to_string(c.ticks) + "_at_" +
                                    std::to_string(c.x) + "_" + std::to_string(c.y);
                         });

TEST(Plasma, ValueRangeOnlyBlue) {
    // B*A = 1 gives N = 256, which wraps to 0; B*A = -1 gives 0 as well.
    for (int y = 0; y < 180; y += 7)
        for (int x = 0; x < 160; x += 3) EXPECT_EQ(plasma_pix(x, y, 1.25) & 0xFFFF00FFu, 0u);
}

// The frame hoists row-only and column-only terms; every sample must still equal plasma_pix.
TEST(Plasma, FrameEqualsSampleFunctionEverywhere) {
    const uint32_t ticks_list[] = {0u, 1u, 16u, 1000u, 123457u, 4294967295u};
    // One spare row after the picture catches writes past its end.
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS + GFX_WIDTH, 0xDEADBEEF);
    for (uint32_t ticks : ticks_list) {
        // Refilled for each tick count, so pixels from the previous frame cannot pass as written.
        std::fill(frame.begin(), frame.end(), 0xDEADBEEF);
        plasma_frame(frame.data(), ticks);
        const double t = static_cast<double>(ticks) / 499.0;
        int written = 0;
        for (int p = 0; p < static_cast<int>(frame.size()); p++) {
            const int x = p % GFX_WIDTH, y = p / GFX_WIDTH;
            if (y < GFX_HEIGHT && x % 4 == 0 && y % 2 == 0) {
                ASSERT_EQ(frame[p], plasma_pix(x / 4, y / 2, t)) << ticks << " " << x << "," << y;
                written++;
            } else {
                ASSERT_EQ(frame[p], 0xDEADBEEFu) << "pixel " << x << "," << y << " was written";
            }
        }
        // 160 samples across times 180 down.
        EXPECT_EQ(written, 28800);
    }
}
}  // namespace
