// The frame function's timeline, run without assets (the scenes then draw nothing).
#include <gtest/gtest.h>

#include "frame.h"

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
}  // namespace
