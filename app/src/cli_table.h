// A command line read against a table of options: every program's options are rows of one
// table, parsed here with the strict value rules of cli_args.h, so that every program answers a
// bad command line the same way (one line naming the option, status 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class cli_kind {
    flag,     // no value
    whole,    // a whole number within [min, max]
    decimal,  // a decimal number within [min, max]
    text,     // any non-empty text
};

struct cli_option {
    const char* name;   // "--fps"
    const char* value;  // the value's name in the help ("N"); null for a flag
    cli_kind kind;
    double min, max;    // whole and decimal only
    const char* help;   // one line; null leaves the row out of the help
    const char* empty;  // text only: what the value is, for "--png: empty file name"
    // Optional: what a bad value is not, for "--seconds: 'x' is not a number of seconds above
    // 0" (null: "whole number from MIN to MAX" or "number from MIN to MAX").
    const char* expects = nullptr;
};

// What the command line gave for one row; the last occurrence wins.
struct cli_value {
    bool given = false;
    int64_t whole = 0;
    double decimal = 0;
    const char* text = nullptr;
    int at = 0;  // argv index of the option where it was last given (its value follows)
};

enum class cli_result { ok, help, error };

// Reads argv[1..argc-1]: -h or --help anywhere gives help; a name not in the table ("unknown
// option '-x'"), a missing or bad value ("--fps: 'abc' is not a whole number from 1 to 1000"),
// or more than max_positional arguments not starting with '-' ("unexpected argument 'x'") give
// error with one line in *error. values has one element per row; positional receives the other
// arguments.
cli_result cli_parse(int argc, const char* const* argv, const cli_option* table, size_t rows,
                     cli_value* values, std::vector<const char*>* positional, size_t max_positional,
                     std::string* error);

// A rule between options, for cli_check: rows are indices into the table.
enum class cli_rule_kind {
    excludes,  // no option of `a` given with an option of `b`
    needs,     // every option of `a` given needs an option of `b`
};

struct cli_rule {
    cli_rule_kind kind;
    std::vector<int> a, b;
    // Optional: the message, where {a} stands for the option of `a` given last on the command
    // line and {b} for the first option of `b` given (needs: every option of `b`, joined by
    // " or "). Null: "{a} and {b} exclude each other" or "{a} needs {b}".
    const char* message = nullptr;
};

// Checks what cli_parse read against the rules, in their order: false, with the first broken
// rule's message in *error, when one is broken.
bool cli_check(const cli_option* table, const cli_value* values, const cli_rule* rules,
               size_t count, std::string* error);

// The help's option lines, aligned, one row a line, ending with the line for -h, --help.
std::string cli_help(const cli_option* table, size_t rows);
