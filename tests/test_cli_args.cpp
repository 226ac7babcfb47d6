// Command-line values: whole arguments only, ranges enforced.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli_args.h"
#include "support/case_names.h"

namespace {

struct IntCase {
    const char* text;
    int64_t min, max;
    bool ok;
    int64_t value;
};

class CliInt : public testing::TestWithParam<IntCase> {};

TEST_P(CliInt, AcceptsWholeNumbersInRangeOnly) {
    const IntCase& c = GetParam();
    int64_t v = -12345;
    EXPECT_EQ(cli_parse_int(c.text, c.min, c.max, &v), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : -12345) << "a rejected value leaves the output alone";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliInt,
    testing::Values(IntCase{"0", 0, 10, true, 0}, IntCase{"10", 0, 10, true, 10},
                    IntCase{"007", 0, 10, true, 7}, IntCase{"-3", -5, 5, true, -3},
                    IntCase{"4294967295", 0, 4294967295LL, true, 4294967295LL},
                    IntCase{"4294967296", 0, 4294967295LL, false, 0},
                    IntCase{"99999999999999999999", 0, INT64_MAX, false, 0},
                    IntCase{"11", 0, 10, false, 0}, IntCase{"-1", 0, 10, false, 0},
                    IntCase{"abc", 0, 10, false, 0}, IntCase{"12x", 0, 100, false, 0},
                    IntCase{"", 0, 10, false, 0}, IntCase{" 1", 0, 10, false, 0},
                    IntCase{"1 ", 0, 10, false, 0}, IntCase{"+1", 0, 10, false, 0},
                    IntCase{"-", -5, 5, false, 0}, IntCase{"0x10", 0, 100, false, 0},
                    IntCase{"1.0", 0, 10, false, 0}),
    [](const testing::TestParamInfo<IntCase>& info) {
        return case_name_from_text(info.index, info.param.text);
    });

struct DecimalCase {
    const char* text;
    bool ok;
    double value;
};

class CliDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(CliDecimal, AcceptsPlainDecimalsInRangeOnly) {
    const DecimalCase& c = GetParam();
    double v = -1;
    EXPECT_EQ(cli_parse_decimal(c.text, 0.0, 1000.0, &v), c.ok) << "'" << c.text << "'";
    if (c.ok) {
        EXPECT_EQ(v, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliDecimal,
    testing::Values(DecimalCase{"2.5", true, 2.5}, DecimalCase{"10", true, 10.0},
                    DecimalCase{"0.125", true, 0.125}, DecimalCase{".5", true, 0.5},
                    DecimalCase{"3.", true, 3.0}, DecimalCase{"1000", true, 1000.0},
                    DecimalCase{"1000.01", false, 0}, DecimalCase{"-1", false, 0},
                    DecimalCase{"1e3", false, 0}, DecimalCase{"inf", false, 0},
                    DecimalCase{"nan", false, 0}, DecimalCase{".", false, 0},
                    DecimalCase{"", false, 0}, DecimalCase{"1.2.3", false, 0},
                    DecimalCase{"2s", false, 0}),
    [](const testing::TestParamInfo<DecimalCase>& info) {
        return case_name_from_text(info.index, info.param.text);
    });

TEST(CliHelp, KnowsBothSpellings) {
    EXPECT_TRUE(cli_is_help("-h"));
    EXPECT_TRUE(cli_is_help("--help"));
    EXPECT_FALSE(cli_is_help("--helpme"));
    EXPECT_FALSE(cli_is_help("help"));
}

}  // namespace
