// Command-line values: whole arguments only, ranges enforced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "cli_args.h"
#include "cli_table.h"
#include "support/case_names.h"

namespace {

// Checks command-line parsing in layers, from single values up to rules between options. One table
// of strings each goes to the whole-number and decimal parsers; after that, full argument lists
// run through cli_parse against kTable, and the rule cases pass the values it filled on to
// cli_check. The value array is indexed by row position in kTable, so the order of its rows is
// tied to the indexes and the enum used further down. New behaviour is mostly covered by adding a
// row to a case table, with the test bodies left alone.
struct IntCase {
    const char* text;
    int64_t min, max;
    bool ok;
    int64_t value;
};

class CliInt : public testing::TestWithParam<IntCase> {};

TEST_P(CliInt, AcceptsWholeNumbersInRangeOnly) {
    const IntCase& c = GetParam();
    // No accepted row expects -12345, so a parser that writes before it rejects is caught. The
    // value column of a rejected row is not compared.
    int64_t v = -12345;
    EXPECT_EQ(cli_parse_int(c.text, c.min, c.max, &v), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : -12345) << "a rejected value leaves the output alone";
}

// Limits are tested on both sides: with a maximum of 10, "10" passes and "11" fails. The
// twenty-digit row is larger than INT64_MAX, so it must be refused even with the widest range
// instead of wrapping or being clamped. Blanks and a leading plus are refused too, although
// strtoll would take " 1" and "+1".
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
        // GoogleTest wants unique names made of letters, digits and underscores, which texts such
        // as "" or "1.0" are not; the index goes along with the text for that reason.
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
    // Lies below the range of 0 to 1000, so an accepted row whose output was never written fails
    // the comparison.
    double v = -1;
    EXPECT_EQ(cli_parse_decimal(c.text, 0.0, 1000.0, &v), c.ok) << "'" << c.text << "'";
    if (c.ok) {
        // Exact comparison is fine here, because the accepted values, such as 2.5 and 0.125, have
        // exact binary forms.
        EXPECT_EQ(v, c.value);
    }
}

// "1e3" would be 1000 and in range, so it is the exponent notation that is refused, not the size.
// "inf" and "nan" are spellings strtod accepts; a NaN would also slip past a check written as
// below-minimum or above-maximum.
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

// ---- Option tables ----------------------------------------------------------------------------

const cli_option kTable[] = {
    {"--flag", nullptr, cli_kind::flag, 0, 0, "a flag", nullptr},
    {"--count", "N", cli_kind::whole, 1, 9, "a whole number", nullptr},
    {"--time", "S", cli_kind::decimal, 0, 2.5, "a decimal", nullptr},
    {"--name", "NAME", cli_kind::text, 0, 0, "a text", "name"},
    {"", nullptr, cli_kind::flag, 0, 0, nullptr, nullptr},  // a row switched off
};
// Counts the switched-off row as well, since value arrays need one element for each row of the
// table.
constexpr size_t kRows = sizeof kTable / sizeof kTable[0];

struct TableCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;      // the whole one-line reason; nullptr: accepted
    size_t positional_max;  // arguments not starting with '-' that are allowed
    const char* check;      // accepted: "flag count time name positional" as given
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures; without
// it the struct would be shown as raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class CliTable : public testing::TestWithParam<TableCase> {};

TEST_P(CliTable, ParsesOrNamesTheFault) {
    const TableCase& c = GetParam();
    // The program name takes slot 0 and must not count as a positional: "Nothing" passes with none
    // allowed. Unlike main's argv, this array has no null pointer at its end, so parsing has to
    // stop at argc, as when "--count" comes last without a value.
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    cli_value v[kRows];
    std::vector<const char*> positional;
    std::string error;
    const cli_result r = cli_parse(static_cast<int>(argv.size()), argv.data(), kTable, kRows, v,
                                   &positional, c.positional_max, &error);
    if (c.error) {
        ASSERT_EQ(r, cli_result::error);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_EQ(r, cli_result::ok) << error;
    // Folds the result into one string, with "-" for whatever was not given. For "Everything",
    // to_string(2.5) is "2.500000", cut to "2.50", which gives "1 9 2.50 x -". An empty positional
    // differs from a missing one: it leaves the string ending in a space.
    std::string got = std::string(v[0].given ? "1" : "0") + " " +
                      (v[1].given ? std::to_string(v[1].whole) : "-") + " " +
                      (v[2].given ? std::to_string(v[2].decimal).substr(0, 4) : "-") + " " +
                      (v[3].given ? v[3].text : "-") + " " +
                      (positional.empty() ? "-" : positional[0]);
    EXPECT_EQ(got, c.check);
    // Row 4 has an empty name, so an empty argument would match it in a plain name comparison. It
    // must count as a positional instead.
    EXPECT_FALSE(v[4].given);
}

// A leading dash makes an argument an option even where a positional is still allowed, so "-x" is
// unknown and not a file. The argument after a value option is taken as it stands: "--name --flag"
// sets the name to "--flag" and leaves the flag off.
const TableCase kTableCases[] = {
    {"Nothing", {}, nullptr, 0, "0 - - - -"},
    {"Everything",
     {"--name", "x", "--time", "2.5", "--count", "9", "--flag"},
     nullptr,
     0,
     "1 9 2.50 x -"},
    {"LastValueWins", {"--count", "2", "--count", "3"}, nullptr, 0, "0 3 - - -"},
    {"Positional", {"file", "--flag"}, nullptr, 1, "1 - - - file"},
    {"EmptyPositional", {""}, nullptr, 1, "0 - - - "},
    {"TooManyPositional", {"a", "b"}, "unexpected argument 'b'", 1, nullptr},
    {"NoPositional", {"a"}, "unexpected argument 'a'", 0, nullptr},
    {"EmptyArgumentIsNoOptionName", {""}, "unexpected argument ''", 0, nullptr},
    {"Unknown", {"--bogus"}, "unknown option '--bogus'", 1, nullptr},
    {"UnknownSingleDash", {"-x"}, "unknown option '-x'", 1, nullptr},
    {"Equals", {"--count=3"}, "unknown option '--count=3'", 0, nullptr},
    {"MissingValue", {"--count"}, "--count needs a value", 0, nullptr},
    {"WholeAbove",
     {"--count", "10"},
     "--count: '10' is not a whole number from 1 to 9",
     0,
     nullptr},
    {"WholeBelow", {"--count", "0"}, "--count: '0' is not a whole number from 1 to 9", 0, nullptr},
    {"WholePlus", {"--count", "+3"}, "--count: '+3' is not a whole number from 1 to 9", 0, nullptr},
    {"DecimalAbove",
     {"--time", "2.51"},
     "--time: '2.51' is not a number from 0 to 2.5",
     0,
     nullptr},
    {"DecimalExponent",
     {"--time", "1e0"},
     "--time: '1e0' is not a number from 0 to 2.5",
     0,
     nullptr},
    {"TextEmpty", {"--name", ""}, "--name: empty name", 0, nullptr},
    {"ValueLooksLikeAnOption", {"--name", "--flag"}, nullptr, 0, "0 - - --flag -"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliTable, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliTableHelp, HelpWinsAnywhereAndListsEveryRowWithHelp) {
    // Each list also holds a fault, an unknown option or a bad count, that would be an error if
    // help did not take precedence.
    for (std::vector<const char*> argv :
         {std::vector<const char*>{"prog", "--bogus", "-h"}, {"prog", "--count", "x", "--help"}}) {
        cli_value v[kRows];
        std::string error;
        EXPECT_EQ(cli_parse(static_cast<int>(argv.size()), argv.data(), kTable, kRows, v, nullptr,
                            0, &error),
                  cli_result::help);
    }
    const std::string help = cli_help(kTable, kRows);
    for (const char* line :
         {"  --flag              a flag\n", "  --count N           a whole number\n",
          "  --time S            a decimal\n", "  --name NAME         a text\n",
          "  -h, --help          print this help and exit\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line << " in\n" << help;
    // Four rows with a description plus the -h line; the switched-off row must not add a line.
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 5);
}

// ---- Rules between options -------------------------------------------------------------------

enum { kFlag, kCount, kTime, kName };

// In order: the first broken rule names the fault.
const cli_rule kRules[] = {
    {cli_rule_kind::excludes, {kFlag}, {kCount}},
    {cli_rule_kind::excludes, {kTime, kName}, {kCount, kFlag}, "{a} is not for {b}"},
    {cli_rule_kind::needs, {kTime}, {kName}},
    {cli_rule_kind::needs, {kName}, {kTime, kCount}, "option {a}: give {b}"},
};

struct RuleCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;  // nullptr: every rule holds
};
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRules : public testing::TestWithParam<RuleCase> {};

TEST_P(CliRules, HoldOrNameTheFirstBrokenOne) {
    const RuleCase& c = GetParam();
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    cli_value v[kRows];
    // Both calls get this string, so an unchanged text at the end shows that neither cli_parse nor
    // cli_check writes to it on success.
    std::string error = "untouched";
    ASSERT_EQ(
        cli_parse(static_cast<int>(argv.size()), argv.data(), kTable, kRows, v, nullptr, 0, &error),
        cli_result::ok)
        << error;
    const bool held = cli_check(kTable, v, kRules, std::size(kRules), &error);
    EXPECT_EQ(held, c.error == nullptr);
    EXPECT_EQ(error, c.error ? c.error : "untouched");
}

// The second rule names the option given last from its first group: with --name before --time the
// message says --time, and in the other order --name. In "FirstBrokenRuleWins" the first three
// rules are all broken, yet only the first is reported. Without a text of its own, a rule's
// message follows the order in the rule, not the order on the command line.
const RuleCase kRuleCases[] = {
    {"None", {}, nullptr},
    {"OneOfAPair", {"--flag"}, nullptr},
    {"Pair", {"--count", "3", "--flag"}, "--flag and --count exclude each other"},
    {"PairEitherOrder", {"--flag", "--count", "3"}, "--flag and --count exclude each other"},
    {"FirstBrokenRuleWins",
     {"--flag", "--count", "3", "--time", "1"},
     "--flag and --count exclude each other"},
    {"LastGivenOfANamed",
     {"--name", "x", "--time", "1", "--count", "2"},
     "--time is not for --count"},
    {"LastGivenOfANamedOtherOrder",
     {"--time", "1", "--name", "x", "--flag"},
     "--name is not for --flag"},
    {"NeedsHeld", {"--time", "1", "--name", "x"}, nullptr},
    {"NeedsOne", {"--time", "1"}, "--time needs --name"},
    {"NeedsAnyOfTwo", {"--name", "x"}, "option --name: give --time or --count"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliRules, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
