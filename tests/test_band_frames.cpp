// The demo's frames with the generated assets, over a whole timeline cycle: drawn with 2, 3 and
// 4 threads, with odd fixed splits and with dirty-row depth clears, every pixel and every depth
// value equals the frame drawn on one thread with full depth clears.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame.h"
#include "scenes.h"
#include "scroller.h"
#include "support/gfx3d_target.h"
#include "support/temp_dir.h"

namespace {

constexpr int kCycle = 2800;  // frames until the timeline restarts
// Frames 1, k, 2k, ... 2800 are drawn and compared; every 7th, or fewer where the build runs
// many times slower (ThreadSanitizer).
constexpr int kEvery = BAND_FRAMES_EVERY;

uint32_t ticks_of(int frame) {
    return static_cast<uint32_t>(frame) * 17 + 3;
}

// A digest of the visible frame and the depth buffer, word by word in four independent lanes.
uint64_t digest(const uint32_t* frame, const double* depth) {
    uint64_t lanes[4] = {1, 2, 3, 4};
    auto mix = [&](const uint64_t* words, size_t count) {
        for (size_t i = 0; i < count; i++) {
            uint64_t& h = lanes[i % 4];
            h = (h ^ words[i]) * 0x100000001B3ull;
            h ^= h >> 29;
        }
    };
    mix(reinterpret_cast<const uint64_t*>(frame), GFX_FRAME_PIXELS / 2);
    mix(reinterpret_cast<const uint64_t*>(depth), GFX_FRAME_PIXELS);
    return lanes[0] ^ (lanes[1] << 1) ^ (lanes[2] << 2) ^ (lanes[3] << 3);
}

struct PoolDeleter {
    void operator()(gfx_bands* p) const { gfx_bands_destroy(p); }
};
using Pool = std::unique_ptr<gfx_bands, PoolDeleter>;

Pool make_pool(int threads, const std::vector<int>& first_rows) {
    if (threads == 1) return nullptr;
    Pool p(gfx_bands_create(threads));
    if (!first_rows.empty()) gfx_bands_set_split(p.get(), first_rows.data());
    return p;
}

// Draws the cycle's compared frames (the timeline and the scroller still advance every frame)
// and returns their digests in order.
std::vector<uint64_t> cycle_digests(gfx_bands* pool, bool dirty_rows) {
    if (dirty_rows)
        gfx3d_track_zbuffer(zbuffer);
    else
        gfx3d_untrack_zbuffer(zbuffer);
    scrlval = 0.0;
    demo_timeline timeline;
    std::vector<uint64_t> out;
    for (int frame = 1; frame <= kCycle; frame++) {
        const demo_frame_info info = demo_advance(&timeline);
        if (frame != 1 && frame % kEvery != 0) continue;
        demo_draw(pixels, info, ticks_of(frame), pool);
        out.push_back(digest(pixels, zbuffer));
    }
    return out;
}

int frame_number(size_t index) {
    return index == 0 ? 1 : static_cast<int>(index) * kEvery;
}

class DemoFrames : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        WorkingDirectory cwd(DEMO_DIR);  // the demo finds assets/ where it runs
        demo_load_assets();
    }
    static const std::vector<uint64_t>& one_thread_full_clears() {
        static const std::vector<uint64_t> digests = cycle_digests(nullptr, false);
        return digests;
    }
};

struct Config {
    const char* name;
    int threads;
    std::vector<int> first_rows;  // empty: adaptive
    bool dirty_rows;
};
void PrintTo(const Config& c, std::ostream* os) {
    *os << c.name;
}

class DemoCycle : public DemoFrames, public testing::WithParamInterface<Config> {};

TEST_P(DemoCycle, EveryFrameMatchesOneThread) {
    const Config& c = GetParam();
    const std::vector<uint64_t>& expected = one_thread_full_clears();
    Pool pool = make_pool(c.threads, c.first_rows);
    const std::vector<uint64_t> got = cycle_digests(pool.get(), c.dirty_rows);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); k++)
        ASSERT_EQ(got[k], expected[k]) << "frame " << frame_number(k);
}

const Config kConfigs[] = {
    {"one_thread_dirty_rows", 1, {}, true},
    {"two_threads", 2, {}, true},
    {"two_threads_full_clears", 2, {}, false},
    {"three_threads", 3, {}, true},
    {"four_threads", 4, {}, true},
    {"two_at_row_0", 2, {0}, true},
    {"two_at_row_359", 2, {359}, true},
    {"three_at_0_and_359", 3, {0, 359}, true},
    {"four_odd", 4, {1, 141, 142}, true},
};
INSTANTIATE_TEST_SUITE_P(Splits, DemoCycle, testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.name); });

// 120 frames of the frame function, each pooled or not as `pooled(frame)` says, against the same
// frames drawn on one thread.
void expect_frames_as_one_thread(bool (*pooled)(int frame)) {
    gfx3d_track_zbuffer(zbuffer);
    std::vector<uint32_t> one(GFX_FRAME_PIXELS);
    std::vector<double> one_depth(GFX_FRAME_PIXELS);
    demo_timeline banded, single;
    double scroll = 0.0;
    for (int frame = 1; frame <= 120; frame++) {
        scrlval = scroll;
        const demo_frame_info expected = demo_advance(&single);
        demo_draw(pixels, expected, ticks_of(frame), nullptr);
        std::memcpy(one.data(), pixels, sizeof(uint32_t) * GFX_FRAME_PIXELS);
        std::memcpy(one_depth.data(), zbuffer, sizeof zbuffer);
        scrlval = scroll;
        const demo_frame_info info = demo_frame(pixels, &banded, ticks_of(frame), pooled(frame));
        scroll = scrlval;
        ASSERT_EQ(info.mcake_x, expected.mcake_x);
        ASSERT_EQ(std::memcmp(one.data(), pixels, sizeof(uint32_t) * GFX_FRAME_PIXELS), 0)
            << "frame " << frame;
        ASSERT_EQ(std::memcmp(one_depth.data(), zbuffer, sizeof zbuffer), 0) << "frame " << frame;
    }
    // The scenes are really there: the cakes' and the shark's colours, not only plasma.
    int lit = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) lit += (pixels[i] >> 24) > 40;
    EXPECT_GT(lit, 5000);
}

// The frame function the demo and the capture tool call: two threads unless told otherwise,
// frame after frame the same as one thread.
TEST_F(DemoFrames, FrameFunctionDrawsWithTwoThreadsAsOne) {
    EXPECT_EQ(demo_threads(), 2);
    expect_frames_as_one_thread([](int) { return true; });
}

// A paced window switches between the pool and one thread from frame to frame, the pool made
// at the first pooled frame (the 10th) and idle in the frames between.
TEST_F(DemoFrames, FrameFunctionSwitchingThreadsDrawsAsOne) {
    demo_set_threads(3);  // a fresh pool, made when first needed
    expect_frames_as_one_thread([](int frame) { return frame >= 10 && frame % 7 < 4; });
    demo_set_threads(2);
}

// A frame drawn by four threads with an odd split through the monitor, written out to be
// looked at.
TEST_F(DemoFrames, FourBandFrameAsPng) {
    gfx3d_track_zbuffer(zbuffer);
    Pool pool = make_pool(4, {1, 141, 142});
    demo_timeline timeline;
    demo_frame_info info{};
    for (int frame = 1; frame <= 1800; frame++) info = demo_advance(&timeline);
    demo_draw(pixels, info, ticks_of(1800), nullptr);
    const std::vector<uint32_t> one(pixels, pixels + GFX_FRAME_PIXELS);
    demo_draw(pixels, info, ticks_of(1800), pool.get());
    EXPECT_TRUE(std::equal(one.begin(), one.end(), pixels));
    EXPECT_TRUE(gfx_save_png("band_frame_1800.png", pixels));
}

}  // namespace
