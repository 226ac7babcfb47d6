// The command line every app shares, as the demo's app reads it, and the window's frame pacer
// (against a simulated clock).
#include <gtest/gtest.h>

#include <vector>

#include "app_options.h"
#include "demo_app.h"
#include "pacer.h"

namespace {

// Runs argument lists through app_parse_options with the demo's configuration and compares the
// resulting options or the error text. Further tests use bare configurations to show how an app's
// own settings change its options, its default present mode and its usage text. The last part
// drives the frame pacer with a fake clock that moves only when it is read, told to sleep or
// advanced by the test, so timing is exact and hours of schedule take no real waiting. A pacer is
// started with a rate and an anchor time, then pacer_wait is called once after each frame's work.
struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;  // substring of the one-line reason; nullptr: accepted
    app_options want;
};
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

// The demo's options when none are given: SDL's software renderer in its window.
app_options demo_defaults() {
    app_options o;
    o.present = present_mode::sdl;
    return o;
}

// Lets a row state only what differs from the demo's defaults. The parameter is a plain function
// pointer, so the lambdas passed in cannot capture anything.
app_options with(void (*set)(app_options&)) {
    app_options o = demo_defaults();
    set(o);
    return o;
}

class DemoOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(DemoOptions, ParsesOrRejects) {
    const OptionCase& c = GetParam();
    std::vector<const char*> argv = {"demo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    app_options o;
    // No accepted rate can be -7, since 0 and 1001 are already refused. In accepted rows the
    // parser has to replace it even when --fps is absent, because the comparison below expects the
    // default.
    o.fps = -7;  // untouched on error
    std::string error;
    const app_config demo = demo_app_config();
    const app_command r =
        app_parse_options(static_cast<int>(argv.size()), argv.data(), &demo, &o, &error);
    if (c.error) {
        EXPECT_EQ(r, app_command::usage_error);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The reason must not contain a line break anywhere, not even at its end.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(o.fps, -7);
        return;
    }
    ASSERT_EQ(r, app_command::run) << error;
    EXPECT_EQ(o.fullscreen, c.want.fullscreen);
    EXPECT_EQ(o.windowed_scale, c.want.windowed_scale);
    EXPECT_EQ(o.fps, c.want.fps);
    EXPECT_EQ(o.vsync, c.want.vsync);
    EXPECT_EQ(o.mute, c.want.mute);
    EXPECT_EQ(o.threads, c.want.threads);
    EXPECT_EQ(o.threads_given, c.want.threads_given);
    EXPECT_EQ(o.present, c.want.present);
}

// Values just outside a range stand next to accepted ones: 1000 fps passes and 1001 fails. "-60"
// after --fps is read as its value and fails the range, instead of being looked up as an option.
// "PresentSdl" first asks for fast, so it also shows that the later --present replaces the earlier
// one. The empty braces in error rows are never compared, because the test returns before that.
const OptionCase kOptionCases[] = {
    {"NoneIsWindowed1080pUnpacedWithSound", {}, nullptr, demo_defaults()},
    {"Fullscreen", {"--fullscreen"}, nullptr, with([](app_options& o) { o.fullscreen = true; })},
    {"ScaleOne", {"--windowed-scale", "1"}, nullptr, with([](app_options& o) {
         o.windowed_scale = 1;
     })},
    {"Fps", {"--fps", "60"}, nullptr, with([](app_options& o) { o.fps = 60; })},
    {"All",
     {"--mute", "--fps", "1000", "--fullscreen", "--windowed-scale", "2"},
     nullptr,
     with([](app_options& o) {
         o.mute = o.fullscreen = true;
         o.fps = 1000;
         o.windowed_scale = 2;
     })},
    {"Vsync", {"--vsync"}, nullptr, with([](app_options& o) { o.vsync = true; })},
    {"LastValueWins", {"--fps", "5", "--fps", "7"}, nullptr, with([](app_options& o) {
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
    {"OneThread", {"--threads", "1"}, nullptr, with([](app_options& o) {
         o.threads = 1;
         o.threads_given = true;
     })},
    {"SixteenThreads", {"--threads", "16"}, nullptr, with([](app_options& o) {
         o.threads = 16;
         o.threads_given = true;
     })},
    {"TwoThreadsGiven", {"--fps", "60", "--threads", "2"}, nullptr, with([](app_options& o) {
         o.fps = 60;
         // The thread count is not set here because the default already equals the 2 that is asked
         // for; only threads_given tells an explicit "--threads 2" from no option at all.
         o.threads_given = true;
     })},
    {"ThreadsZero", {"--threads", "0"}, "--threads: '0'", {}},
    {"ThreadsTooMany", {"--threads", "17"}, "--threads: '17'", {}},
    {"ThreadsMissing", {"--threads"}, "--threads needs a value", {}},
    {"PresentSdl", {"--present", "fast", "--present", "sdl"}, nullptr, demo_defaults()},
    {"PresentFast", {"--present", "fast"}, nullptr, with([](app_options& o) {
         o.present = present_mode::fast;
     })},
    {"PresentAccelerated",
     {"--present", "accelerated", "--threads", "4"},
     nullptr,
     with([](app_options& o) {
         o.present = present_mode::accelerated;
         o.threads = 4;
         o.threads_given = true;
     })},
    {"PresentUnknown",
     {"--present", "gl"},
     "--present: 'gl' is none of sdl, fast, accelerated",
     {}},
    {"PresentCaseMatters", {"--present", "Fast"}, "--present: 'Fast'", {}},
    {"PresentEmpty", {"--present", ""}, "--present: empty present mode", {}},
    {"PresentMissing", {"--present"}, "--present needs a value", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, DemoOptions, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoOptionsHelp, HelpWinsWhereverItStandsAndListsEveryOption) {
    const app_config demo = demo_app_config();
    // Help must win both over nothing else and after another option that has already been parsed.
    for (std::vector<const char*> argv :
         {std::vector<const char*>{"demo", "-h"}, {"demo", "--fps", "30", "--help"}}) {
        app_options o;
        std::string error;
        EXPECT_EQ(app_parse_options(static_cast<int>(argv.size()), argv.data(), &demo, &o, &error),
                  app_command::help);
    }
    const std::string usage = app_usage(&demo);
    for (const char* option : {"--fullscreen", "--windowed-scale K", "--fps N", "--vsync", "--mute",
                               "--threads N", "--present MODE", "--png FILE", "--at S",
                               "--video FILE", "--pipe", "--from S", "--assets DIR", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The headless and recording options every app shares, and their rules.
struct RunCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;  // substring of the one-line reason; nullptr: accepted
    // Null in rows that expect an error; those return before it would be called.
    bool (*check)(const app_options&);
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class AppRunOptions : public testing::TestWithParam<RunCase> {};

TEST_P(AppRunOptions, ParsesOrRejects) {
    const RunCase& c = GetParam();
    std::vector<const char*> argv = {"demo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const app_config demo = demo_app_config();
    app_options o;
    std::string error;
    const app_command r =
        app_parse_options(static_cast<int>(argv.size()), argv.data(), &demo, &o, &error);
    if (c.error) {
        EXPECT_EQ(r, app_command::usage_error);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        return;
    }
    ASSERT_EQ(r, app_command::run) << error;
    EXPECT_TRUE(c.check(o));
}

// Error rows cover options that need another one, that exclude each other, or that carry a bad
// value. The permitted file endings depend on the combination: .mp4 is fine for --video alone, but
// --lossless narrows the choice to .mkv.
const RunCase kRunCases[] = {
    {"WindowByDefault",
     {},
     nullptr,
     [](const app_options& o) {
         return o.mode == app_mode::window && !o.in_step && o.from_ms == 0;
     }},
    {"PngAtDecimalSeconds",
     {"--png", "f.png", "--at", "2.5"},
     nullptr,
     [](const app_options& o) {
         // --at is given in seconds and stored in milliseconds, so 2.5 becomes 2500. --ticks, in a
         // row below, fills the same field without conversion.
         return o.mode == app_mode::png && o.png == "f.png" && o.at_ms == 2500;
     }},
    {"PngAtMilliseconds",
     {"--png", "f.png", "--at", "0.001"},
     nullptr,
     [](const app_options& o) { return o.at_ms == 1; }},
    {"PngTicks",
     {"--png", "f.png", "--ticks", "1234"},
     nullptr,
     [](const app_options& o) { return o.at_ms == 1234; }},
    {"VideoDefaults",
     {"--video", "a.mp4"},
     nullptr,
     [](const app_options& o) {
         // With neither --frames nor --seconds, frames stays 0. A length that comes to less than
         // one frame is therefore an error and not a 0: at 10 fps, 0.01 seconds would be a tenth
         // of a frame.
         return o.mode == app_mode::video && o.fps == 60 && o.frames == 0 && o.scale == 3 &&
                o.audio && !o.lossless;
     }},
    {"VideoFrom",
     {"--video", "a.mkv", "--lossless", "--fps", "30", "--from", "30", "--seconds", "2"},
     nullptr,
     [](const app_options& o) {
         // --seconds is turned into frames at the chosen rate: 2 seconds at 30 fps are 60 frames.
         // The start of 30 seconds becomes 30000 ms.
         return o.lossless && o.fps == 30 && o.from_ms == 30000 && o.frames == 60;
     }},
    {"PipeScale",
     {"--pipe", "--scale", "1", "--frames", "7"},
     nullptr,
     [](const app_options& o) {
         return o.mode == app_mode::pipe && o.scale == 1 && o.frames == 7;
     }},
    {"WindowInStepFrom",
     {"--in-step", "--from", "1.5"},
     nullptr,
     [](const app_options& o) {
         return o.mode == app_mode::window && o.in_step && o.from_ms == 1500;
     }},
    {"Assets",
     {"--assets", "dir"},
     nullptr,
     [](const app_options& o) { return o.assets == "dir"; }},
    {"AtWithoutPng", {"--at", "1"}, "--at needs --png", nullptr},
    {"AtAndTicks", {"--png", "f.png", "--at", "1", "--ticks", "5"}, "exclude each other", nullptr},
    {"AtNotADecimal", {"--png", "f.png", "--at", "1e3"}, "--at: '1e3'", nullptr},
    {"PngEmpty", {"--png", ""}, "--png: empty file name", nullptr},
    {"PngAndVideo", {"--png", "f.png", "--video", "a.mp4"}, "exclude each other", nullptr},
    {"VideoAndPipe", {"--video", "a.mp4", "--pipe"}, "exclude each other", nullptr},
    {"VideoExtension", {"--video", "a.avi"}, "does not end in .mp4 or .mkv", nullptr},
    {"LosslessMp4", {"--video", "a.mp4", "--lossless"}, "does not end in .mkv", nullptr},
    {"LosslessWithoutVideo", {"--lossless"}, "--lossless needs --video", nullptr},
    {"SecondsInAWindow", {"--seconds", "3"}, "--seconds needs --video or --pipe", nullptr},
    {"FramesAndSeconds",
     {"--pipe", "--frames", "3", "--seconds", "1"},
     "exclude each other",
     nullptr},
    {"SecondsBelowAFrame",
     {"--pipe", "--fps", "10", "--seconds", "0.01"},
     "shorter than one frame",
     nullptr},
    {"FromWithPng", {"--png", "f.png", "--from", "3"}, "--png takes --at", nullptr},
    {"ScaleSeven", {"--pipe", "--scale", "7"}, "--scale: '7'", nullptr},
    {"AssetsEmpty", {"--assets", ""}, "--assets: empty directory name", nullptr},
    {"EmptyArgument", {""}, "unexpected argument ''", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, AppRunOptions, testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An app without assets has no --assets option.
TEST(AppRunOptionsAssets, OnlyForAppsWithAssets) {
    // The braces give every field not set below its default or zero value, so this app names no
    // assets.
    app_config plain{};
    plain.title = "plain";
    const char* argv[] = {"plain", "--assets", "dir"};
    app_options o;
    std::string error;
    // The option is absent for such an app, not merely refused, so the message is the one for any
    // unknown name, and the usage text leaves it out too.
    EXPECT_EQ(app_parse_options(3, argv, &plain, &o, &error), app_command::usage_error);
    EXPECT_NE(error.find("unknown option '--assets'"), std::string::npos) << error;
    EXPECT_EQ(app_usage(&plain).find("--assets"), std::string::npos);
}

// Apps other than the demo take the fastest present unless they or --present name another; a
// name the app layer does not know is the fastest one too.
TEST(AppPresentDefault, ConfigNamesTheDefaultAndTheCommandLineWins) {
    struct Case {
        const char* config_present;
        const char* option;  // --present's value, or null
        present_mode want;
        const char* help_default;  // the mode --help calls the default
    };
    // The command line decides what runs, but the usage text depends on the configuration alone:
    // with "sdl" configured and "fast" asked for, the app gets fast while help still calls sdl the
    // default. "opengl" stands for a name that is not recognised and falls back to fast without an
    // error.
    const Case cases[] = {
        {nullptr, nullptr, present_mode::fast, "fast"},
        {"sdl", nullptr, present_mode::sdl, "sdl"},
        {"accelerated", nullptr, present_mode::accelerated, "accelerated"},
        {"opengl", nullptr, present_mode::fast, "fast"},
        {nullptr, "sdl", present_mode::sdl, "fast"},
        {"sdl", "fast", present_mode::fast, "sdl"},
    };
    for (const Case& c : cases) {
        app_config app{};
        app.title = "plain";
        app.present = c.config_present;
        std::vector<const char*> argv = {"plain"};
        // The option is added only when the row has a value, so no null pointer gets into argv.
        if (c.option) argv.insert(argv.end(), {"--present", c.option});
        app_options o;
        std::string error;
        ASSERT_EQ(app_parse_options(static_cast<int>(argv.size()), argv.data(), &app, &o, &error),
                  app_command::run)
            << error;
        EXPECT_EQ(o.present, c.want) << (c.config_present ? c.config_present : "null") << ", "
                                     << (c.option ? c.option : "no option");
        // --help names the default the app gets.
        const std::string usage = app_usage(&app);
        // The mode name has to stand directly before the words, so marking a different mode as the
        // default fails the test.
        EXPECT_NE(usage.find(std::string(c.help_default) + " (the default"), std::string::npos)
            << usage;
    }
}

// A simulated clock: each read advances it by 1 us, each sleep to the time asked for plus the
// oversleep that the test sets.
constexpr int64_t kReads = 10000;  // slack for the few reads of one wait, 10 us
// Offers the two calls that pacer_wait makes on a clock. The counters let a test limit how often
// the pacer sleeps or reads the time, which the time alone would not show.
struct fake_clock {
    int64_t t = 5000000000;  // the schedule must not depend on the clock's origin
    int64_t oversleep = 0;
    int64_t sleeps = 0, reads = 0;
    int64_t now_ns() {
        reads++;
        // Time moves on before it is returned, so a loop that polls the clock does end, but shows
        // up in the read count.
        return t += 1000;
    }
    void sleep_until_ns(int64_t at) {
        // A failed ASSERT returns from this function only, so the clock is not set back and the
        // test body carries on with a recorded failure.
        ASSERT_GT(at, t) << "a sleep that was not needed";
        sleeps++;
        t = at + oversleep;
    }
};

// Each frame starts at its slot, however late the sleeps wake: their lateness is not carried
// on to the next slot. One sleep per frame, and only a read or two of the clock.
TEST(FramePacer, WaitsForEachSlotOfTheAbsoluteSchedule) {
    // No wake-up delay, 90 us and 900 us. Even the longest is far below the roughly 13.7 ms left
    // of a 60 fps period after 3 ms of work, so each frame still has to wait for its slot.
    for (const int64_t oversleep : {int64_t{0}, int64_t{90000}, int64_t{900000}}) {
        fake_clock clock;
        clock.oversleep = oversleep;
        frame_pacer pacer;
        const int64_t start = clock.t;
        pacer_start(&pacer, 60, start);
        for (int64_t k = 1; k <= 120; k++) {
            clock.t += 3000000;  // a 3 ms frame
            pacer_wait(&pacer, clock);
            // Multiplying before dividing keeps the rounding below 1 ns for any frame: slot 1 is
            // at 16,666,666 ns, and slot 3 at exactly 50,000,000 ns.
            const int64_t slot = start + k * 1000000000 / 60;
            ASSERT_GE(clock.t, slot) << "frame " << k << " started early";
            // Allows the delay of one wake-up, not a sum of them. A schedule counted from the
            // previous wake-up would be about 108 ms late at frame 120 with 900 us of oversleep.
            ASSERT_LE(clock.t, slot + oversleep + kReads)
                << "frame " << k << " started late, oversleep " << oversleep;
        }
        EXPECT_EQ(clock.sleeps, 120);
        EXPECT_LE(clock.reads, 120) << "the wait spun on the clock";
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
    // Frame 1 started at about 100 ms, so this moves the clock to about 450 ms after the start,
    // past the slots at 200, 300 and 400 ms.
    clock.t += 350000000;  // frame 2 takes 3.5 periods
    const int64_t late_end = clock.t;
    pacer_wait(&pacer, clock);
    // Waiting for the next old slot, at 500 ms, would take about 50 ms and break this limit.
    EXPECT_LE(clock.t - late_end, kReads) << "a late frame is followed at once";
    const int64_t resumed = clock.t;
    // From here on one frame per period again: no burst of frames for the missed slots.
    for (int k = 1; k <= 5; k++) {
        const int64_t before = clock.t;
        pacer_wait(&pacer, clock);
        // The loop adds no drawing time, so the whole period has to come from the wait. Had the
        // old schedule been kept, the first gap would be about 50 ms instead of 100.
        EXPECT_GE(clock.t - before, period - kReads) << "frame " << k << " after the late one";
        // The slots now count from the moment the late frame was released, so the fifth lies about
        // 500 ms after it.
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
        // Well inside the period of about 142.9 ms, so no frame is late and the schedule keeps its
        // first anchor for the whole run.
        clock.t += 20000000;  // 20 ms of drawing
        pacer_wait(&pacer, clock);
    }
    // The 64-bit factor comes first because the product, 10^14, does not fit in 32 bits. The last
    // slot lies 14,285,714,285,714 ns after the start, nearly four hours of simulated time.
    const int64_t exact = start + int64_t{100000} * 1000000000 / 7;
    EXPECT_GE(clock.t, exact);
    // Only the last wake-up's 0.5 ms may show; added up over all frames it would be 50 seconds.
    EXPECT_LE(clock.t, exact + clock.oversleep + kReads);
}

TEST(FramePacer, UnpacedNeverWaits) {
    fake_clock clock;
    frame_pacer pacer;  // never started: fps 0
    const int64_t before = clock.t;
    pacer_wait(&pacer, clock);
    // Reading and sleeping both move the fake clock forward, so an unchanged time means that the
    // wait did neither.
    EXPECT_EQ(clock.t, before);
    EXPECT_EQ(clock.reads, 0);
}

}  // namespace
