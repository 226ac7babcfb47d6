// The demo's command line and its frame pacer (against a simulated clock).
#include <gtest/gtest.h>

#include <vector>

#include "options.h"
#include "pacer.h"

namespace {

struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;  // substring of the one-line reason; nullptr: accepted
    demo_options want;
};
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

demo_options with(void (*set)(demo_options&)) {
    demo_options o;
    set(o);
    return o;
}

class DemoOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(DemoOptions, ParsesOrRejects) {
    const OptionCase& c = GetParam();
    std::vector<const char*> argv = {"demo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    demo_options o;
    o.fps = -7;  // untouched on error
    std::string error;
    const demo_command r =
        parse_demo_options(static_cast<int>(argv.size()), argv.data(), &o, &error);
    if (c.error) {
        EXPECT_EQ(r, demo_command::usage_error);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(o.fps, -7);
        return;
    }
    ASSERT_EQ(r, demo_command::run) << error;
    EXPECT_EQ(o.fullscreen, c.want.fullscreen);
    EXPECT_EQ(o.windowed_scale, c.want.windowed_scale);
    EXPECT_EQ(o.fps, c.want.fps);
    EXPECT_EQ(o.vsync, c.want.vsync);
    EXPECT_EQ(o.mute, c.want.mute);
    EXPECT_EQ(o.threads, c.want.threads);
    EXPECT_EQ(o.present, c.want.present);
}

const OptionCase kOptionCases[] = {
    {"NoneIsWindowed1080pUnpacedWithSound", {}, nullptr, {}},
    {"Fullscreen", {"--fullscreen"}, nullptr, with([](demo_options& o) { o.fullscreen = true; })},
    {"ScaleOne", {"--windowed-scale", "1"}, nullptr, with([](demo_options& o) {
         o.windowed_scale = 1;
     })},
    {"Fps", {"--fps", "60"}, nullptr, with([](demo_options& o) { o.fps = 60; })},
    {"All",
     {"--mute", "--fps", "1000", "--fullscreen", "--windowed-scale", "2"},
     nullptr,
     with([](demo_options& o) {
         o.mute = o.fullscreen = true;
         o.fps = 1000;
         o.windowed_scale = 2;
     })},
    {"Vsync", {"--vsync"}, nullptr, with([](demo_options& o) { o.vsync = true; })},
    {"LastValueWins", {"--fps", "5", "--fps", "7"}, nullptr, with([](demo_options& o) {
         o.fps = 7;
     })},
    {"ScaleZero", {"--windowed-scale", "0"}, "--windowed-scale: '0'", {}},
    {"ScaleFour", {"--windowed-scale", "4"}, "--windowed-scale: '4'", {}},
    {"FpsZero", {"--fps", "0"}, "--fps: '0'", {}},
    {"FpsTooHigh", {"--fps", "1001"}, "--fps: '1001'", {}},
    {"FpsNegative", {"--fps", "-60"}, "--fps: '-60'", {}},
    {"FpsWord", {"--fps", "abc"}, "--fps: 'abc'", {}},
    {"FpsTrailing", {"--fps", "12x"}, "--fps: '12x'", {}},
    {"FpsHuge", {"--fps", "99999999999999999999"}, "--fps: '99999999999999999999'", {}},
    {"FpsEmpty", {"--fps", ""}, "--fps: ''", {}},
    {"FpsMissing", {"--fps"}, "--fps needs a value", {}},
    {"FpsEquals", {"--fps=60"}, "unknown option '--fps=60'", {}},
    {"Unknown", {"--window"}, "unknown option '--window'", {}},
    {"Positional", {"assets"}, "unexpected argument 'assets'", {}},
    {"FpsAndVsync", {"--vsync", "--fps", "30"}, "--fps and --vsync exclude each other", {}},
    {"OneThread", {"--threads", "1"}, nullptr, with([](demo_options& o) { o.threads = 1; })},
    {"SixteenThreads", {"--threads", "16"}, nullptr, with([](demo_options& o) { o.threads = 16; })},
    {"ThreadsZero", {"--threads", "0"}, "--threads: '0'", {}},
    {"ThreadsTooMany", {"--threads", "17"}, "--threads: '17'", {}},
    {"ThreadsMissing", {"--threads"}, "--threads needs a value", {}},
    {"PresentSdl", {"--present", "fast", "--present", "sdl"}, nullptr, {}},
    {"PresentFast", {"--present", "fast"}, nullptr, with([](demo_options& o) {
         o.present = present_mode::fast;
     })},
    {"PresentAccelerated",
     {"--present", "accelerated", "--threads", "4"},
     nullptr,
     with([](demo_options& o) {
         o.present = present_mode::accelerated;
         o.threads = 4;
     })},
    {"PresentUnknown",
     {"--present", "gl"},
     "--present: 'gl' is none of sdl, fast, accelerated",
     {}},
    {"PresentCaseMatters", {"--present", "Fast"}, "--present: 'Fast'", {}},
    {"PresentEmpty", {"--present", ""}, "--present: ''", {}},
    {"PresentMissing", {"--present"}, "--present needs a value", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, DemoOptions, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoOptionsHelp, HelpWinsWhereverItStandsAndListsEveryOption) {
    for (std::vector<const char*> argv :
         {std::vector<const char*>{"demo", "-h"}, {"demo", "--fps", "30", "--help"}}) {
        demo_options o;
        std::string error;
        EXPECT_EQ(parse_demo_options(static_cast<int>(argv.size()), argv.data(), &o, &error),
                  demo_command::help);
    }
    const std::string usage = demo_usage();
    for (const char* option : {"--fullscreen", "--windowed-scale K", "--fps N", "--vsync", "--mute",
                               "--threads N", "--present MODE", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// A simulated clock: each read advances it by 1 us (the spin makes progress), each sleep by the
// time asked for plus the oversleep that the test sets.
constexpr int64_t kReads = 10000;  // slack for the few reads of one wait, 10 us
struct fake_clock {
    int64_t t = 5000000000;  // the schedule must not depend on the clock's origin
    int64_t oversleep = 0;
    int64_t sleeps = 0, reads = 0;
    int64_t now_ns() {
        reads++;
        return t += 1000;
    }
    void sleep_ns(int64_t ns) {
        ASSERT_GT(ns, 0);
        sleeps++;
        t += ns + oversleep;
    }
};

TEST(FramePacer, WaitsForEachSlotOfTheAbsoluteSchedule) {
    fake_clock clock;
    frame_pacer pacer;
    const int64_t start = clock.t;
    pacer_start(&pacer, 60, start);
    for (int64_t k = 1; k <= 120; k++) {
        clock.t += 3000000;  // a 3 ms frame
        pacer_wait(&pacer, clock);
        const int64_t slot = start + k * 1000000000 / 60;
        ASSERT_GE(clock.t, slot) << "frame " << k << " started early";
        ASSERT_LE(clock.t, slot + kReads) << "frame " << k << " started late";
    }
    EXPECT_EQ(clock.sleeps, 120);  // slept, not only spun
}

TEST(FramePacer, OversleepIsTakenUpBySpinningNotCarriedOn) {
    fake_clock clock;
    clock.oversleep = 900000;  // wakes 0.9 ms late, inside the spin margin
    frame_pacer pacer;
    const int64_t start = clock.t;
    pacer_start(&pacer, 30, start);
    for (int64_t k = 1; k <= 30; k++) {
        pacer_wait(&pacer, clock);
        ASSERT_LE(clock.t - (start + k * 1000000000 / 30), kReads) << "frame " << k;
    }
}

TEST(FramePacer, LateFrameCarriesOnWithoutCatchingUp) {
    fake_clock clock;
    frame_pacer pacer;
    const int64_t start = clock.t;
    const int64_t period = 100000000;  // 10 fps
    pacer_start(&pacer, 10, start);
    pacer_wait(&pacer, clock);  // frame 1 on time
    ASSERT_NEAR(clock.t, start + period, kReads);
    clock.t += 350000000;  // frame 2 takes 3.5 periods
    const int64_t late_end = clock.t;
    pacer_wait(&pacer, clock);
    EXPECT_LE(clock.t - late_end, kReads) << "a late frame is followed at once";
    const int64_t resumed = clock.t;
    // From here on one frame per period again: no burst of frames for the missed slots.
    for (int k = 1; k <= 5; k++) {
        const int64_t before = clock.t;
        pacer_wait(&pacer, clock);
        EXPECT_GE(clock.t - before, period - kReads) << "frame " << k << " after the late one";
        EXPECT_NEAR(clock.t, resumed + k * period, kReads);
    }
}

TEST(FramePacer, NoDriftOver100000Frames) {
    // 1e9 / 7 ns is not a whole number: a schedule built by adding a rounded period would be
    // off by 100,000 * 0.857 ns here; each slot is computed from the anchor instead.
    fake_clock clock;
    clock.oversleep = 500000;
    frame_pacer pacer;
    const int64_t start = clock.t;
    pacer_start(&pacer, 7, start);
    for (int64_t k = 1; k <= 100000; k++) {
        clock.t += 20000000;  // 20 ms of drawing
        pacer_wait(&pacer, clock);
    }
    const int64_t exact = start + int64_t{100000} * 1000000000 / 7;
    EXPECT_GE(clock.t, exact);
    EXPECT_LE(clock.t, exact + kReads);
}

TEST(FramePacer, UnpacedNeverWaits) {
    fake_clock clock;
    frame_pacer pacer;  // never started: fps 0
    const int64_t before = clock.t;
    pacer_wait(&pacer, clock);
    EXPECT_EQ(clock.t, before);
    EXPECT_EQ(clock.reads, 0);
}

}  // namespace
