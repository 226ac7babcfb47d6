// Strict command-line values, shared by the demo, the tools and the examples: an argument is a
// whole valid value or an error naming it, never a silently different number.
#pragma once

#include <cstdint>
#include <string>

// Exit status for a bad command line (unknown option, malformed or out-of-range value).
constexpr int kCliUsageStatus = 2;

// "-h" or "--help".
bool cli_is_help(const char* arg);
// A whole decimal integer within [min, max]: an optional '-' (only when min < 0), then digits
// only; no spaces, no '+', no other base, nothing after the digits.
bool cli_parse_int(const char* text, int64_t min, int64_t max, int64_t* value);
// A decimal number within [min, max]: digits with an optional '.' and fraction (a leading '-'
// only when min < 0); no exponent, no "inf" or "nan".
bool cli_parse_decimal(const char* text, double min, double max, double* value);
// Prints "PROGRAM: MESSAGE (try --help)" as one line on standard error; returns kCliUsageStatus.
int cli_usage_error(const char* program, const std::string& message);
