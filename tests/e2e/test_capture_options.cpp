// The capture tool's command line: accepted forms, the frames they select, and every rejection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture_options.h"

namespace {
// Parses `capture ARGS...`.
bool parse(const std::vector<const char*>& args, capture_options* o, std::string* error) {
    // The vector holds no null pointer after the last argument, unlike the argv a real main
    // receives, so the count passed along is the only mark of the end. It borrows the caller's
    // pointers; nothing is copied but the addresses.
    std::vector<const char*> argv = {"capture"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parse_capture_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Parses ARGS expecting either acceptance (reason null: true when accepted) or a rejection
// whose one-line reason names `reason` (then false).
bool accepted(const std::vector<const char*>& args, const char* reason, capture_options* o) {
    std::string error;
    const bool ok = parse(args, o, &error);
    // These checks are EXPECT_ and not ASSERT_ because ASSERT_ returns without a value and so does
    // not compile in a function that returns bool.
    if (reason) {
        EXPECT_FALSE(ok);
        // A substring is enough, so a row may quote just the telling part of a message. An empty
        // message fails here for a non-empty reason.
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // False even when the parser wrongly accepted: the failure is already recorded, and the
        // caller must not go on to compare options for a row that expects none.
        return false;
    }
    EXPECT_TRUE(ok) << error;
    // After an unexpected rejection this is false, so the caller skips the option checks instead
    // of reading a structure the parser may not have filled.
    return ok;
}

// One row of the table below. Rows are aggregate-initialised, so the order of the fields is part
// of the table's format.
struct OptionCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<const char*> args;
    const char* error;              // substring of the reason; nullptr: accepted
    // In ascending order without duplicates, because the test collects frames by counting upwards.
    // Rejected rows leave it empty and it is not compared.
    std::vector<uint32_t> written;  // frames selected for writing, when accepted
};

class CaptureOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(CaptureOptions, ParsesOrRejects) {
    const OptionCase& c = GetParam();
    capture_options o;
    if (!accepted(c.args, c.error, &o)) return;
    std::vector<uint32_t> written;
    // Frames count from 1 and the last one is included. Every number up to the frame count is
    // asked in turn, so accepted rows should keep that count small. Asking this way turns
    // "7,2,7,10" into 2, 7, 10.
    for (uint32_t k = 1; k <= o.frames; k++)
        if (capture_writes_frame(o, k)) written.push_back(k);
    EXPECT_EQ(written, c.written);
}

// Some rows depend on arithmetic: 0.2 s at 25 fps is 5 frames, 0.26 s at 10 fps is 2.6 and rounds
// to 3, while 0.05 s at 5 fps is a quarter of a frame and is refused. 4294967296 is 2^32, one more
// than 32 bits hold. EveryEqualsFrames puts --every 4 before --frames 4, so the check against the
// frame count, 1 by default, has to wait until all options are read.
const OptionCase kCases[] = {
    {"Defaults", {}, nullptr, {1}},
    {"LastFrameByDefault", {"--frames", "5"}, nullptr, {5}},
    {"Only", {"--frames", "10", "--only", "7,2,7,10"}, nullptr, {2, 7, 10}},
    {"Every", {"--frames", "10", "--every", "3"}, nullptr, {3, 6, 9}},
    {"EveryEqualsFrames", {"--every", "4", "--frames", "4"}, nullptr, {4}},
    {"OrderFree", {"--raw", "--out", "x", "--only", "1", "--frames", "2"}, nullptr, {1}},
    {"UnknownOption", {"--fast"}, "unknown option '--fast'", {}},
    {"Positional", {"frames"}, "unexpected argument 'frames'", {}},
    {"MissingValue", {"--frames"}, "--frames needs a value", {}},
    {"MissingOut", {"--out"}, "--out needs a value", {}},
    {"EmptyOut", {"--out", ""}, "empty directory", {}},
    {"NotANumber", {"--frames", "ten"}, "'ten' is not a whole number", {}},
    {"Negative", {"--frames", "-3"}, "'-3' is not a whole number", {}},
    {"Plus", {"--start-tick", "+3"}, "'+3' is not a whole number", {}},
    {"TrailingJunk", {"--tick-step", "16ms"}, "'16ms'", {}},
    {"Empty", {"--start-tick", ""}, "is not a whole number", {}},
    {"TooLarge", {"--start-tick", "4294967296"}, "'4294967296'", {}},
    {"ZeroFrames", {"--frames", "0"}, "--frames: must be at least 1", {}},
    {"ZeroEvery", {"--every", "0"}, "--every: must be at least 1", {}},
    {"OnlyZero", {"--frames", "3", "--only", "0"}, "frame 0 is not in 1..3", {}},
    {"OnlyBeyond", {"--frames", "3", "--only", "1,4"}, "frame 4 is not in 1..3", {}},
    {"OnlyEmptyItem", {"--only", "1,,2"}, "comma-separated list", {}},
    {"OnlyTrailingComma", {"--only", "1,"}, "comma-separated list", {}},
    {"EveryBeyond", {"--frames", "3", "--every", "4"}, "selects no frame of 3", {}},
    {"OnlyAndEvery", {"--frames", "9", "--only", "1", "--every", "2"}, "exclude each other", {}},
    {"ShortHelp", {"-h"}, nullptr, {1}},
    {"SecondsAtFps", {"--fps", "25", "--seconds", "0.2"}, nullptr, {5}},
    {"SecondsRoundToNearestFrame", {"--fps", "10", "--seconds", "0.26"}, nullptr, {3}},
    {"FpsMalformed",
     {"--fps", "12x"},
     "option --fps: '12x' is not a whole number from 1 to 1000",
     {}},
    {"FpsZero", {"--fps", "0"}, "'0' is not a whole number from 1 to 1000", {}},
    {"FpsTooHigh", {"--fps", "1001"}, "'1001'", {}},
    {"FpsAndTickStep", {"--fps", "60", "--tick-step", "16"}, "--fps and --tick-step exclude", {}},
    {"SecondsWithoutFps", {"--seconds", "2"}, "--seconds needs --fps", {}},
    {"SecondsMalformed",
     {"--fps", "5", "--seconds", "abc"},
     "'abc' is not a number of seconds",
     {}},
    {"SecondsExponent", {"--fps", "5", "--seconds", "1e3"}, "'1e3'", {}},
    {"SecondsZero", {"--fps", "5", "--seconds", "0"}, "'0' is not a number of seconds above 0", {}},
    {"SecondsBelowOneFrame", {"--fps", "5", "--seconds", "0.05"}, "shorter than one frame", {}},
    {"FramesAndSeconds",
     {"--fps", "5", "--frames", "3", "--seconds", "1"},
     "exclude each other",
     {}},
    {"ScaleWithoutRecording", {"--scale", "2"}, "--scale needs --video or --pipe", {}},
    {"LosslessWithoutVideo", {"--lossless"}, "--lossless needs --video", {}},
    {"NoAudioWithoutVideo", {"--no-audio"}, "--no-audio needs --video", {}},
    {"EmptyAssets", {"--assets", ""}, "empty directory", {}},
    {"Threads", {"--threads", "4", "--frames", "2"}, nullptr, {2}},
    {"ThreadsZero", {"--threads", "0"}, "--threads: '0' is not a whole number from 1 to 16", {}},
    {"ThreadsTooMany",
     {"--threads", "17"},
     "--threads: '17' is not a whole number from 1 to 16",
     {}},
    {"ThreadsMissing", {"--threads"}, "--threads needs a value", {}},
};

// The lambda replaces GoogleTest's default numbering with the row's name, so a failure points at
// its row and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Table, CaptureOptions, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The start is 6 below 2^32, so one step of 5 still fits, giving 4294967295, and the second
// reaches 2^32 + 4, which leaves 4.
TEST(CaptureOptionsTicks, FrameKGetsStartPlusStepsModulo32Bits) {
    const char* argv[] = {"capture", "--start-tick", "4294967290", "--tick-step", "5"};
    capture_options o;
    std::string error;
    // The count 5 is written by hand and must follow the number of entries in argv.
    ASSERT_TRUE(parse_capture_options(5, argv, &o, &error)) << error;
    EXPECT_EQ(capture_tick(o, 1), 4294967290u);
    EXPECT_EQ(capture_tick(o, 2), 4294967295u);
    EXPECT_EQ(capture_tick(o, 3), 4u);  // the millisecond clock wraps
}

// With a frame rate, frame k gets start + floor((k - 1) * 1000 / F), so that 60 frames make
// exactly one second of ticks, and the count wraps at 2^32 like the millisecond clock.
TEST(CaptureOptionsTicks, FrameRateGivesWholeMillisecondsOfExactTime) {
    // Start and rate are text because they go through the parser like typed arguments. The
    // expected tick is the value after reduction to 32 bits. Frame 3 at 60 fps is 2000 / 60 =
    // 33.3, so 33; adding a fixed 16 per frame would give 32 there and only 960 at frame 61.
    struct {
        const char* start;
        const char* fps;
        uint32_t k;
        uint32_t tick;
    } const cases[] = {
        {"0", "60", 1, 0},
        {"0", "60", 2, 16},
        {"0", "60", 3, 33},
        {"0", "60", 61, 1000},
        {"0", "60", 3601, 60000},
        {"0", "7", 8, 1000},
        {"0", "1000", 5, 4},
        {"4294967000", "60", 61, 704},  // 4294967000 + 1000 - 2^32
        {"4294967295", "1", 2, 999},
        // (k - 1) * 1000 needs 42 bits here: 4294967294000 / 60 = 71582788233, mod 2^32.
        {"0", "60", 4294967295u, static_cast<uint32_t>(71582788233ull)},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so no start tick or rate carries over from the row before.
        capture_options o;
        std::string error;
        // A rejected row ends the whole test, since its ticks would mean nothing; a wrong tick
        // below lets the remaining rows run.
        ASSERT_TRUE(parse({"--start-tick", c.start, "--fps", c.fps}, &o, &error)) << error;
        EXPECT_EQ(capture_tick(o, c.k), c.tick)
            << "start " << c.start << ", " << c.fps << " fps, frame " << c.k;
    }
}

// Frame 1 has no steps behind it and so shows the start alone; frame 4 has three, 3 * 16 = 48, and
// shows the step.
TEST(CaptureOptionsTicks, DefaultsAreZeroAndSixteen) {
    const char* argv[] = {"capture"};
    capture_options o;
    std::string error;
    ASSERT_TRUE(parse_capture_options(1, argv, &o, &error));
    EXPECT_EQ(capture_tick(o, 1), 0u);
    EXPECT_EQ(capture_tick(o, 4), 48u);
}
}  // namespace

// Video and pipe recordings: their defaults and the rules between their options.
struct RecordingCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;  // substring of the reason; nullptr: accepted
    // The initialisers from here on let a rejected row stop after its reason. An accepted row must
    // spell out all four values, as each is compared.
    capture_mode mode = capture_mode::files;
    uint32_t fps = 0, frames = 0;  // frames 0: one loop of the music
    int scale = 0;
};

// The unnamed namespace is closed above, so this class and its case type have external linkage:
// their names must not be defined differently in another file linked into the same program.
class RecordingOptions : public testing::TestWithParam<RecordingCase> {};

TEST_P(RecordingOptions, ParsesOrRejects) {
    const RecordingCase& c = GetParam();
    capture_options o;
    if (!accepted(c.args, c.error, &o)) return;
    // Here the parsed fields are compared directly, not the selected frames: a count of 0 stands
    // for a length that is settled later, so there is no range to walk.
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.fps, c.fps);
    EXPECT_EQ(o.frames, c.frames);
    EXPECT_EQ(o.scale, c.scale);
}

// Where --seconds is given the count is derived: 1.5 s at the default 60 fps is 90 frames, 2 s at
// 30 fps is 60. TooManySeconds asks for 9999999 * 1000 frames, about 10^10 and beyond 2^32. The
// pair --video and --pipe appears in both orders because the refusal must not depend on which
// comes first.
const RecordingCase kRecordingCases[] = {
    {"VideoDefaults", {"--video", "demo.mp4"}, nullptr, capture_mode::video, 60, 0, 3},
    {"PipeDefaults", {"--pipe"}, nullptr, capture_mode::pipe, 60, 0, 3},
    {"VideoMkv",
     {"--video", "a/b.mkv", "--fps", "25", "--frames", "9"},
     nullptr,
     capture_mode::video,
     25,
     9,
     3},
    {"VideoLossless",
     {"--video", "x.mkv", "--lossless", "--scale", "1"},
     nullptr,
     capture_mode::video,
     60,
     0,
     1},
    {"VideoSeconds",
     {"--video", "x.mp4", "--seconds", "1.5"},
     nullptr,
     capture_mode::video,
     60,
     90,
     3},
    {"PipeScale6",
     {"--pipe", "--scale", "6", "--fps", "30", "--seconds", "2"},
     nullptr,
     capture_mode::pipe,
     30,
     60,
     6},
    {"UnknownExtension", {"--video", "demo.avi"}, "'demo.avi' does not end in .mp4 or .mkv"},
    {"NoExtension", {"--video", "demo"}, "does not end in .mp4 or .mkv"},
    {"OnlyAnExtension", {"--video", ".mp4"}, "does not end in .mp4 or .mkv"},
    {"EmptyVideo", {"--video", ""}, "empty file name"},
    {"LosslessMp4", {"--video", "x.mp4", "--lossless"}, "does not end in .mkv"},
    {"VideoAndPipe", {"--video", "x.mp4", "--pipe"}, "--video and --pipe exclude"},
    {"PipeAndVideo", {"--pipe", "--video", "x.mp4"}, "--video and --pipe exclude"},
    {"TickStepWithVideo", {"--video", "x.mp4", "--tick-step", "16"}, "takes --fps"},
    {"OutWithVideo", {"--video", "x.mp4", "--out", "d"}, "--out is for frame files"},
    {"RawWithPipe", {"--pipe", "--raw"}, "--raw is for frame files"},
    {"OnlyWithVideo", {"--video", "x.mp4", "--only", "1"}, "--only is for frame files"},
    {"ScaleZero", {"--pipe", "--scale", "0"}, "'0' is not a whole number from 1 to 6"},
    {"ScaleSeven", {"--pipe", "--scale", "7"}, "'7' is not a whole number from 1 to 6"},
    {"ScaleNegative", {"--pipe", "--scale", "-1"}, "'-1'"},
    {"TooManySeconds", {"--pipe", "--fps", "1000", "--seconds", "9999999"}, "more than 2^32"},
    {"NoAudioWithPipe", {"--pipe", "--no-audio"}, "--no-audio needs --video"},
};

// The prefix Table can serve both suites, since the suite's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Table, RecordingOptions, testing::ValuesIn(kRecordingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One loop of the music in frames: its length rounded to the nearest frame, 60 seconds
// without music.
TEST(CaptureLoopFrames, LengthOfTheMusicInFrames) {
    // The arguments are frame rate, length in samples and samples per second. 61.44 s * 60 is
    // 3686.4 frames, which rounds down.
    EXPECT_EQ(capture_loop_frames(60, 2709504, 44100), 3686u);  // 61.44 s
    EXPECT_EQ(capture_loop_frames(60, 44100, 44100), 60u);
    // One and a half frames are 1102.5 samples, so this length and the next are the closest whole
    // ones on either side of the rounding point.
    EXPECT_EQ(capture_loop_frames(60, 1102, 44100), 1u);  // 1.4993 frames
    EXPECT_EQ(capture_loop_frames(60, 1103, 44100), 2u);  // 1.5007 frames
    EXPECT_EQ(capture_loop_frames(60, 1, 44100), 1u);     // never less than one frame
    EXPECT_EQ(capture_loop_frames(25, 22050, 22050), 25u);
    // The product 4294967295 * 1000 needs 42 bits, so it must be formed in a wider type than 32
    // bits; divided by 8000 it is 536870911.875, which rounds up.
    EXPECT_EQ(capture_loop_frames(1000, 4294967295u, 8000), 536870912u);
    EXPECT_EQ(capture_loop_frames(60, 0, 44100), 3600u);
    // A length of 0 means 60 seconds, here 7 * 60 frames, and must be recognised before any
    // division by the sample rate, which is 0 too.
    EXPECT_EQ(capture_loop_frames(7, 0, 0), 420u);
}
