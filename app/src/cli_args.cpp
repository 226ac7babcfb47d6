/*
 * Checks and converts single command-line values, without regard to the locale. Both parsers test
 * the form themselves, hand the text to std::from_chars, and write *value only once the whole text
 * is accepted and in range.
 */
#include "cli_args.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

bool cli_is_help(const char* arg) {
    return !std::strcmp(arg, "-h") || !std::strcmp(arg, "--help");
}

bool cli_parse_int(const char* text, int64_t min, int64_t max, int64_t* value) {
    if (!text) return false;
    const char* end = text + std::strlen(text);
    const char* digits = (*text == '-' && min < 0) ? text + 1 : text;
    if (digits == end || !is_digit(*digits)) return false;
    int64_t v;
    const auto [ptr, ec] = std::from_chars(text, end, v);
    // A ptr short of end means trailing characters, as in 12x.
    if (ec != std::errc() || ptr != end || v < min || v > max) return false;
    *value = v;
    return true;
}

bool cli_parse_decimal(const char* text, double min, double max, double* value) {
    if (!text) return false;
    const char* p = (*text == '-' && min < 0) ? text + 1 : text;
    // Counts digits on both sides of the point, so 5. and .5 pass and a lone point does not.
    int digits = 0;
    while (is_digit(*p)) p++, digits++;
    if (*p == '.') {
        p++;
        while (is_digit(*p)) p++, digits++;
    }
    if (digits == 0 || *p != '\0') return false;
    double v;
    const auto [ptr, ec] = std::from_chars(text, p, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != p || !(v >= min && v <= max)) return false;
    *value = v;
    return true;
}

int cli_usage_error(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s (try --help)\n", program, message.c_str());
    return kCliUsageStatus;
}
