// The capture tool's command line: accepted forms, the frames they select, and every rejection.
#include <gtest/gtest.h>

#include "capture_options.h"

namespace {
struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;              // substring of the reason; nullptr: accepted
    std::vector<uint32_t> written;  // frames selected for writing, when accepted
};

class CaptureOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(CaptureOptions, ParsesOrRejects) {
    const OptionCase& c = GetParam();
    std::vector<const char*> argv = {"capture"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    capture_options o;
    std::string error;
    const bool ok = parse_capture_options(static_cast<int>(argv.size()), argv.data(), &o, &error);
    if (c.error) {
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        return;
    }
    ASSERT_TRUE(ok) << error;
    std::vector<uint32_t> written;
    for (uint32_t k = 1; k <= o.frames; k++)
        if (capture_writes_frame(o, k)) written.push_back(k);
    EXPECT_EQ(written, c.written);
}

const OptionCase kCases[] = {
    {"Defaults", {}, nullptr, {1}},
    {"LastFrameByDefault", {"--frames", "5"}, nullptr, {5}},
    {"Only", {"--frames", "10", "--only", "7,2,7,10"}, nullptr, {2, 7, 10}},
    {"Every", {"--frames", "10", "--every", "3"}, nullptr, {3, 6, 9}},
    {"EveryEqualsFrames", {"--every", "4", "--frames", "4"}, nullptr, {4}},
    {"OrderFree", {"--raw", "--out", "x", "--only", "1", "--frames", "2"}, nullptr, {1}},
    {"UnknownOption", {"--fast"}, "unknown option '--fast'", {}},
    {"Positional", {"frames"}, "unknown option 'frames'", {}},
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
    {"Threads", {"--threads", "4", "--frames", "2"}, nullptr, {2}},
    {"ThreadsZero", {"--threads", "0"}, "--threads: must be from 1 to 16", {}},
    {"ThreadsTooMany", {"--threads", "17"}, "--threads: must be from 1 to 16", {}},
    {"ThreadsMissing", {"--threads"}, "--threads needs a value", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, CaptureOptions, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureOptionsTicks, FrameKGetsStartPlusStepsModulo32Bits) {
    const char* argv[] = {"capture", "--start-tick", "4294967290", "--tick-step", "5"};
    capture_options o;
    std::string error;
    ASSERT_TRUE(parse_capture_options(5, argv, &o, &error)) << error;
    EXPECT_EQ(capture_tick(o, 1), 4294967290u);
    EXPECT_EQ(capture_tick(o, 2), 4294967295u);
    EXPECT_EQ(capture_tick(o, 3), 4u);  // the millisecond clock wraps
}

TEST(CaptureOptionsTicks, DefaultsAreZeroAndSixteen) {
    const char* argv[] = {"capture"};
    capture_options o;
    std::string error;
    ASSERT_TRUE(parse_capture_options(1, argv, &o, &error));
    EXPECT_EQ(capture_tick(o, 1), 0u);
    EXPECT_EQ(capture_tick(o, 4), 48u);
}
}  // namespace
