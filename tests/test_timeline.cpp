// The frame function's timeline, run without assets (the scenes then draw nothing).
#include <gtest/gtest.h>

#include <vector>

#include "frame.h"
#include "scroller.h"
#include "steps.h"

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
TEST(Timeline, StepperGivesTheFrameLoopsFrameAtAnyStep) {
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
        scrlval = 0.0;
        demo_stepper stepper;
        for (uint64_t s : c.steps) {
            const demo_frame_info info = demo_step_to(&stepper, s);
            EXPECT_EQ((step_record{info, scrlval}), loop[s]) << c.name << ", step " << s;
        }
    }
}
}  // namespace
