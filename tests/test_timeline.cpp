// The frame function's timeline, run without assets (the scenes then draw nothing).
#include <gtest/gtest.h>

#include <vector>

#include "frame.h"
#include "scroller.h"

namespace {
TEST(Timeline, StepsAreTheSinglePrecisionConstants) {
    EXPECT_EQ(kCakeStep, 0.02500000037252903);
    EXPECT_EQ(kMonitorStep, 0.008333333767950535);
    EXPECT_EQ(kSharkStep, 0.01388888992369175);
    EXPECT_NE(kSharkStep, static_cast<double>(1.0f / 72));
}

TEST(Timeline, FirstFrame) {
    demo_timeline tl;
    const demo_frame_info f = demo_frame(pixels, &tl, 0);
    EXPECT_EQ(f.mcake_x, -10.0);
    EXPECT_EQ(f.cake_x, -30.0);
    EXPECT_EQ(f.monitor_x, -15.0);
    EXPECT_EQ(f.shark_x, -35.0);
    EXPECT_EQ(f.screen, 1);
    EXPECT_EQ(tl.screen_counter, 1);
}

TEST(Timeline, ScreenCounterChoosesSixteenThenFourteen) {
    demo_timeline tl;
    std::string pattern;
    for (int frame = 1; frame <= 60; frame++)
        pattern += demo_frame(pixels, &tl, frame * 16).screen == 1 ? '1' : '2';
    // Counter 1..15 -> first screen, 16..29 -> second, 0 -> first.
    const std::string cycle = std::string(15, '1') + std::string(14, '2') + "1";
    EXPECT_EQ(pattern, cycle + cycle);
}

TEST(Timeline, ResetAtFrame2800) {
    demo_timeline tl;
    demo_frame_info f{};
    int first_reset = 0;
    for (int frame = 1; frame <= 2801; frame++) {
        f = demo_frame(pixels, &tl, 0);
        if (frame == 2800) {
            EXPECT_EQ(f.mcake_x, 59.975001042708755);
            EXPECT_EQ(f.cake_x, 39.975001042708755);
            EXPECT_EQ(f.monitor_x, 8.325001216493547);
            EXPECT_EQ(f.shark_x, -35.0);
        }
        if (!first_reset && tl.mcake_x == -10.0) first_reset = frame;
    }
    EXPECT_EQ(first_reset, 2800);
    EXPECT_EQ(f.mcake_x, -10.0);
    EXPECT_EQ(f.cake_x, -30.0);
    EXPECT_EQ(f.monitor_x, -15.0);
    EXPECT_EQ(f.shark_x, -35.0 + kSharkStep);
}

TEST(Timeline, ResetIsStrict) {
    demo_timeline tl;
    tl.mcake_x = 60.0 - kCakeStep;
    ASSERT_EQ(tl.mcake_x + kCakeStep, 60.0);
    demo_frame(pixels, &tl, 0);
    EXPECT_EQ(tl.mcake_x, 60.0);  // exactly 60.0 does not reset
    EXPECT_EQ(tl.cake_x, -30.0 + kCakeStep);
    demo_frame(pixels, &tl, 0);
    EXPECT_EQ(tl.mcake_x, -10.0);
    EXPECT_EQ(tl.cake_x, -30.0);
    EXPECT_EQ(tl.monitor_x, -15.0);
    EXPECT_EQ(tl.shark_x, -35.0 + kSharkStep);  // the shark draws at -35 and then steps
    EXPECT_EQ(tl.screen_counter, 2);            // the counter is not reset
}

// What the frame loop's frame s + 1 draws with: its scenes' places and the scroll position.
struct step_record {
    demo_frame_info info;
    double scroll;
    bool operator==(const step_record& o) const {
        return info.mcake_x == o.info.mcake_x && info.cake_x == o.info.cake_x &&
               info.monitor_x == o.info.monitor_x && info.shark_x == o.info.shark_x &&
               info.screen == o.info.screen && scroll == o.scroll;
    }
};

std::vector<step_record> frame_loop_steps(int count) {
    scrlval = 0.0;
    demo_timeline tl;
    std::vector<step_record> steps;
    for (int k = 0; k < count; k++) {
        const demo_frame_info info = demo_advance(&tl);
        steps.push_back({info, scrlval});
    }
    return steps;
}

// Any order of steps, repeated, skipped or going back, gives frame s + 1 of the frame loop.
TEST(TimelineSeek, AnyOrderOfStepsGivesTheFrameLoopsFrames) {
    const std::vector<step_record> loop = frame_loop_steps(6000);
    const struct {
        const char* name;
        std::vector<uint64_t> steps;
    } cases[] = {
        {"one per frame", {0, 1, 2, 3, 4, 5}},
        {"repeated (144 Hz)", {0, 0, 0, 1, 1, 2, 2, 2}},
        {"skipped (30 Hz)", {0, 2, 4, 6, 8}},
        {"across the 2800-step restart", {2798, 2799, 2800, 2801, 5599, 5600}},
        {"back to an earlier step", {500, 499, 3000, 0, 7, 7, 5999}},
    };
    for (const auto& c : cases) {
        demo_clock clock;
        for (uint64_t s : c.steps) {
            const demo_frame_info info = demo_seek(&clock, s);
            EXPECT_EQ((step_record{info, scrlval}), loop[s]) << c.name << ", step " << s;
        }
    }
}

// demo_seek against the plain sequence of advances: the positions, the screen and the scroll
// position of every step up to past the third restart, reached step by step and by jumps.
namespace seek {
struct expected_step {
    demo_frame_info info;
    double scroll;
    int32_t counter;
};

const std::vector<expected_step>& sequence() {
    static const std::vector<expected_step> steps = [] {
        std::vector<expected_step> s;
        demo_timeline tl;
        const double kept = scrlval;  // built on first use, between a seek and its checks
        scrlval = 0;
        for (int i = 0; i < 3 * 2800 + 3 * 2834; i++) {
            const demo_frame_info info = demo_advance(&tl);
            s.push_back({info, scrlval, tl.screen_counter});
        }
        scrlval = kept;
        return s;
    }();
    return steps;
}

void expect_step(const demo_clock& c, const demo_frame_info& got, uint64_t step) {
    const expected_step& want = sequence()[step];
    EXPECT_EQ(got.mcake_x, want.info.mcake_x) << "step " << step;
    EXPECT_EQ(got.cake_x, want.info.cake_x) << "step " << step;
    EXPECT_EQ(got.monitor_x, want.info.monitor_x) << "step " << step;
    EXPECT_EQ(got.shark_x, want.info.shark_x) << "step " << step;
    EXPECT_EQ(got.screen, want.info.screen) << "step " << step;
    EXPECT_EQ(scrlval, want.scroll) << "step " << step;
    EXPECT_EQ(c.timeline.screen_counter, want.counter) << "step " << step;
}
}  // namespace seek

TEST(TimelineSeek, StepByStepEqualsTheAdvances) {
    demo_clock c;
    for (uint64_t step = 0; step < seek::sequence().size(); step++) {
        const demo_frame_info info = demo_seek(&c, step);
        seek::expect_step(c, info, step);
        if (HasFailure()) return;
    }
}

TEST(TimelineSeek, JumpsEqualTheAdvances) {
    // Around each restart of the scenes (2800), of the scroller (2834) and of the screens (30),
    // forwards by more than the step-by-step range, and backwards.
    const uint64_t steps[] = {0,    1,    29,   30,   2798, 2799, 2800, 2801, 2832, 2833,
                              2834, 5599, 5600, 5601, 8399, 8400, 9000, 5,    8401, 2799};
    demo_clock fresh_each_time;
    demo_clock one_clock;
    for (uint64_t step : steps) {
        fresh_each_time = demo_clock{};
        seek::expect_step(fresh_each_time, demo_seek(&fresh_each_time, step), step);
        seek::expect_step(one_clock, demo_seek(&one_clock, step), step);
    }
}

TEST(TimelineSeek, FarStepsFollowTheCycles) {
    // Step 60 * 4294967 (the 32-bit tick count's wrap, in 60ths of a second) as the cycles give
    // it: the scenes repeat every 2800 steps after the first 2800, the screens every 30, the
    // scroller every 2834.
    const uint64_t far = 60ull * 4294967;
    demo_clock c;
    const demo_frame_info info = demo_seek(&c, far);
    const uint64_t advances = far + 1;
    const uint64_t scenes = 2800 + (advances - 2800) % 2800;
    const seek::expected_step& same_scenes = seek::sequence()[scenes - 1];
    EXPECT_EQ(info.mcake_x, same_scenes.info.mcake_x);
    EXPECT_EQ(info.shark_x, same_scenes.info.shark_x);
    EXPECT_EQ(c.timeline.screen_counter, static_cast<int32_t>(advances % 30));
    EXPECT_EQ(scrlval, seek::sequence()[(advances - 1) % 2834].scroll);
}
}  // namespace
