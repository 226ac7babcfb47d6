// The demo's frames over one whole cycle of its timeline (2,800 frames at the capture tool's
// default ticks, 16 ms apart from 0), drawn from the build's assets and compared with their
// digests: a change to what the demo shows, in any frame, shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "frame.h"
#include "support/temp_dir.h"

namespace {

constexpr int kCycleFrames = 2800;
constexpr int kBlockFrames = 100;

// FNV-1a (64-bit) over the frames of each block of 100, in order.
constexpr uint64_t kBlockDigests[kCycleFrames / kBlockFrames] = {
    0x57a7e0da73e642a5ull, 0x7f11dd201f1b71aeull, 0xcffcf82d9ddb3f49ull, 0x8f270d51dcae9354ull,
    0xcd59dd85ab365e94ull, 0x833b7a72f1df40d8ull, 0x154c3882cd0203faull, 0xbfc70f7b978af6c4ull,
    0xccfe4089bd938240ull, 0xebadddda2359367full, 0x3695372f588069a5ull, 0x78342c9ede5f03c9ull,
    0xcbf973da083f3531ull, 0xe78f1eee9844f2edull, 0x1ef7909ea882b95bull, 0x1372ffb5edc8cf19ull,
    0x2439a77393d5a95cull, 0x068ae893b7400abeull, 0x78bf725aaf892baeull, 0xb0fb0b4d4a4482d6ull,
    0xe7278b52cb760468ull, 0xbc99f4e032008b8eull, 0xeafaeffec7736240ull, 0xd2e62c7d3a00bce4ull,
    0x5981826209599a2aull, 0xa5301188d4bfc5e0ull, 0xf5ecc9302a953581ull, 0x98fb8d8d9bf31625ull,
};

constexpr uint64_t kFnvStart = 14695981039346656037ull;

uint64_t digest(const uint32_t* frame, uint64_t h) {
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        h ^= frame[i];
        h *= 1099511628211ull;
    }
    return h;
}

TEST(DemoCycle, EveryFrameMatchesItsDigest) {
    const WorkingDirectory in_build(BUILD_DIR);
    testing::internal::CaptureStdout();
    demo_load_assets();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "an asset failed to load";
    demo_timeline timeline;
    uint64_t drawn[kCycleFrames / kBlockFrames];
    uint64_t h = kFnvStart;
    for (int k = 1; k <= kCycleFrames; k++) {
        demo_frame(pixels, &timeline, static_cast<uint32_t>(k - 1) * 16u);
        h = digest(pixels, h);
        if (k % kBlockFrames == 0) {
            drawn[k / kBlockFrames - 1] = h;
            h = kFnvStart;
        }
    }
    bool all_match = true;
    for (int b = 0; b < kCycleFrames / kBlockFrames; b++) {
        EXPECT_EQ(drawn[b], kBlockDigests[b])
            << "frames " << b * kBlockFrames + 1 << " to " << (b + 1) * kBlockFrames << " differ";
        all_match &= drawn[b] == kBlockDigests[b];
    }
    // The digests as drawn now, to replace the table after an intended change.
    if (!all_match)
        for (uint64_t d : drawn) std::printf("0x%016llxull,\n", static_cast<unsigned long long>(d));
    EXPECT_EQ(timeline.mcake_x, -10.0) << "the cycle should just have ended";
}

}  // namespace
