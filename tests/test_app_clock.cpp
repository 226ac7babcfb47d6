// The app's clock: which ticks and timeline step each frame of a recording, and each moment of
// a window, is drawn for.
#include <gtest/gtest.h>

#include <marzipan/app_clock.h>

namespace {

struct RateCase {
    const char* name;
    uint32_t fps;
    uint64_t from_ms;
};

class FrameMoments : public testing::TestWithParam<RateCase> {};

// Frame k has t = from / 1000 + k / fps exactly: ticks and step are the floors of 1000 t and
// 60 t, checked as the integers that bracket the exact fraction (no floating point).
TEST_P(FrameMoments, AreTheFloorsOfTheExactMoment) {
    const RateCase& c = GetParam();
    for (uint64_t k = 0; k < 20000; k++) {
        const app_moment m = app_moment_of_frame(c.from_ms, k, c.fps);
        // 1000 t = (from fps + 1000 k) / fps.
        const unsigned __int128 num = static_cast<unsigned __int128>(c.from_ms) * c.fps + 1000 * k;
        const unsigned __int128 ticks = num / c.fps;
        ASSERT_LE(ticks * c.fps, num);
        ASSERT_GT((ticks + 1) * c.fps, num);
        ASSERT_EQ(m.ticks, static_cast<uint32_t>(ticks)) << "frame " << k;
        // S <= 60 t < S + 1, i.e. 1000 fps S <= 60 num < 1000 fps (S + 1).
        const unsigned __int128 s = m.step;
        ASSERT_LE(s * 1000 * c.fps, 60 * num) << "frame " << k;
        ASSERT_GT((s + 1) * 1000 * c.fps, 60 * num) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameMoments,
    testing::Values(RateCase{"Fps24", 24, 0}, RateCase{"Fps30", 30, 0}, RateCase{"Fps60", 60, 0},
                    RateCase{"Fps144", 144, 0}, RateCase{"Fps30From30s", 30, 30000},
                    RateCase{"Fps24From1234ms", 24, 1234}, RateCase{"Fps144From7ms", 144, 7},
                    RateCase{"Fps60AcrossTheTickWrap", 60, 4294967295ull - 100},
                    RateCase{"Fps1", 1, 0}, RateCase{"Fps1000", 1000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// At 60 fps from 0 the in-step clock steps once per frame, as the per-frame clock does.
TEST(FrameMoments, SixtyFromZeroIsOneStepPerFrame) {
    for (uint64_t k = 0; k < 100000; k++) ASSERT_EQ(app_moment_of_frame(0, k, 60).step, k);
}

// A 30 fps recording shows at frame k what a 60 fps one shows at frame 2k, from any start; a
// 24 fps one at frame 2k what a 60 fps one shows at frame 5k.
TEST(FrameMoments, SlowerRatesShowTheSamePictureAtTheSameMoment) {
    for (uint64_t from : {0ull, 30000ull, 4294967000ull})
        for (uint64_t k = 0; k < 5000; k++) {
            const app_moment a = app_moment_of_frame(from, k, 30);
            const app_moment b = app_moment_of_frame(from, 2 * k, 60);
            ASSERT_EQ(a.ticks, b.ticks);
            ASSERT_EQ(a.step, b.step);
            const app_moment c = app_moment_of_frame(from, 2 * k, 24);
            const app_moment d = app_moment_of_frame(from, 5 * k, 60);
            ASSERT_EQ(c.ticks, d.ticks);
            ASSERT_EQ(c.step, d.step);
        }
}

struct KnownFrame {
    uint64_t from_ms, k;
    uint32_t fps;
    uint32_t ticks;
    uint64_t step;
};

// A few frames worked out by hand: --from 30 s, the tick count's wrap (the step does not wrap),
// and the 144 fps frames whose step does not change.
TEST(FrameMoments, KnownFrames) {
    const KnownFrame frames[] = {
        {30000, 0, 30, 30000, 1800},
        {30000, 1, 30, 30033, 1802},
        {0, 1, 144, 6, 0},
        {0, 2, 144, 13, 0},
        {0, 3, 144, 20, 1},  // 60 * 3 / 144 = 1.25
        {0, 12, 144, 83, 5},
        {0, 1, 24, 41, 2},  // 2.5
        {4294967295ull, 0, 60, 4294967295u, 257698037},
        {4294967295ull, 1, 60, 15, 257698038},  // 4294967311 mod 2^32
        {4294967296ull * 3, 0, 60, 0, 773094113},
    };
    for (const KnownFrame& f : frames) {
        const app_moment m = app_moment_of_frame(f.from_ms, f.k, f.fps);
        EXPECT_EQ(m.ticks, f.ticks) << f.from_ms << " ms, frame " << f.k << " at " << f.fps;
        EXPECT_EQ(m.step, f.step) << f.from_ms << " ms, frame " << f.k << " at " << f.fps;
    }
}

// A window's moments: whole milliseconds and 60ths of a second since its first frame.
TEST(WindowMoments, FloorsOfTheElapsedTime) {
    struct known {
        uint64_t us;
        uint32_t ticks;
        uint64_t step;
    };
    const known moments[] = {
        {0, 0, 0},
        {999, 0, 0},
        {1000, 1, 0},
        {16666, 16, 0},
        {16667, 16, 1},
        {1000000, 1000, 60},
        {4294967295999ull, 4294967295u, 257698037},
        {4294967296000ull, 0, 257698037},  // the tick count wraps, the step goes on
        {4294967300000ull, 4, 257698038},
    };
    for (const known& m : moments) {
        const app_moment got = app_moment_of_microseconds(m.us);
        EXPECT_EQ(got.ticks, m.ticks) << m.us << " us";
        EXPECT_EQ(got.step, m.step) << m.us << " us";
    }
}

// At any display rate the window shows at time t the step a recording shows at t.
TEST(WindowMoments, AgreeWithRecordingsAtTheirFrames) {
    for (uint32_t fps : {24u, 30u, 60u, 144u})
        for (uint64_t k = 0; k < 3000; k++) {
            // Frame k of a recording is at 10^6 k / fps microseconds, exactly when fps divides.
            if (1000000 * k % fps) continue;
            const app_moment w = app_moment_of_microseconds(1000000 * k / fps);
            const app_moment r = app_moment_of_frame(0, k, fps);
            ASSERT_EQ(w.ticks, r.ticks) << fps << " fps, frame " << k;
            ASSERT_EQ(w.step, r.step) << fps << " fps, frame " << k;
        }
}

}  // namespace
