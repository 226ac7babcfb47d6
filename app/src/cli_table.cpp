/*
 * Parses a command line against a table of options, tests rules between options and lays out the
 * help. cli_parse fills the cli_value of each option given, which read_value converts by the row's
 * kind; cli_check then runs on those values, so it needs a parse that returned ok. Rows, values
 * and the numbers in the rules share one index. Errors come back as one text, for the first
 * problem met.
 */
#include "cli_table.h"

#include <algorithm>
#include <cstring>

#include "cli_args.h"

namespace {
std::string number_text(double v, cli_kind kind) {
    if (kind == cli_kind::whole) return std::to_string(static_cast<int64_t>(v));
    // std::to_string gives six decimals: 2.500000 becomes 2.5, while 3600.000000 is first cut to
    // "3600." and then loses the point.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

bool read_value(const cli_option& o, const char* text, cli_value* v, std::string* error) {
    const std::string not_a = std::string(o.name) + ": '" + text + "' is not a ";
    switch (o.kind) {
        case cli_kind::whole:
            if (cli_parse_int(text, static_cast<int64_t>(o.min), static_cast<int64_t>(o.max),
                              &v->whole))
                return true;
            *error = not_a + (o.expects ? o.expects
                                        : "whole number from " + number_text(o.min, o.kind) +
                                              " to " + number_text(o.max, o.kind));
            return false;
        case cli_kind::decimal:
            if (cli_parse_decimal(text, o.min, o.max, &v->decimal)) return true;
            *error = not_a + (o.expects ? o.expects
                                        : "number from " + number_text(o.min, o.kind) + " to " +
                                              number_text(o.max, o.kind));
            return false;
        case cli_kind::text:
            if (*text) {
                v->text = text;
                return true;
            }
            *error = std::string(o.name) + ": empty " + (o.empty ? o.empty : "value");
            return false;
        case cli_kind::flag:
            break;
    }
    return true;
}
}  // namespace

cli_result cli_parse(int argc, const char* const* argv, const cli_option* table, size_t rows,
                     cli_value* values, std::vector<const char*>* positional, size_t max_positional,
                     std::string* error) {
    // Help is looked for first, so it wins over errors before it, and also where it stands in the
    // place of an option's value.
    for (int i = 1; i < argc; i++)
        if (cli_is_help(argv[i])) return cli_result::help;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        size_t row = rows;
        // A row with an empty name is passed over, which is how an app drops an option.
        for (size_t r = 0; r < rows; r++)
            if (table[r].name[0] && !std::strcmp(arg, table[r].name)) row = r;
        if (row == rows) {
            if (arg[0] == '-' || !positional || positional->size() >= max_positional) {
                *error = std::string(arg[0] == '-' ? "unknown option '" : "unexpected argument '") +
                         arg + "'";
                return cli_result::error;
            }
            positional->push_back(arg);
            continue;
        }
        const cli_option& o = table[row];
        // A fresh value replaces the whole entry, so the last of repeated options counts: --fps 30
        // --fps 60 leaves 60.
        cli_value v;
        v.given = true;
        v.at = i;
        if (o.kind != cli_kind::flag) {
            if (i + 1 >= argc) {
                *error = std::string(o.name) + " needs a value";
                return cli_result::error;
            }
            // The next argument is taken as the value whatever it starts with, so negative numbers
            // can be given.
            if (!read_value(o, argv[++i], &v, error)) return cli_result::error;
        }
        values[row] = v;
    }
    return cli_result::ok;
}

bool cli_check(const cli_option* table, const cli_value* values, const cli_rule* rules,
               size_t count, std::string* error) {
    const auto given = [&](int r) { return values[r].given; };
    for (size_t i = 0; i < count; i++) {
        const cli_rule& rule = rules[i];
        int a = -1;  // the option of `a` given last
        for (int r : rule.a)
            if (given(r) && (a < 0 || values[r].at > values[a].at)) a = r;
        if (a < 0) continue;
        const bool needs = rule.kind == cli_rule_kind::needs;
        const auto b_given = std::find_if(rule.b.begin(), rule.b.end(), given);
        // A needs rule holds when some b is given, an excludes rule when none is. With --seconds
        // alone, needs is true and b_given is the end, so the rule is broken.
        if (needs == (b_given != rule.b.end())) continue;
        std::string b;
        if (needs)
            for (int r : rule.b) b += (b.empty() ? "" : " or ") + std::string(table[r].name);
        else
            b = table[*b_given].name;
        std::string message = rule.message ? rule.message
                              : needs      ? "{a} needs {b}"
                                           : "{a} and {b} exclude each other";
        // Replaces the first occurrence only; a message without the key stays as it is.
        const auto fill = [&](const char* key, const std::string& text) {
            if (const size_t at = message.find(key); at != std::string::npos)
                message.replace(at, std::strlen(key), text);
        };
        fill("{a}", table[a].name);
        fill("{b}", b);
        *error = message;
        return false;
    }
    return true;
}

std::string cli_help(const cli_option* table, size_t rows) {
    constexpr size_t kHelpColumn = 22;
    std::string text;
    auto line = [&](std::string left, const char* help) {
        // Pads to the column but keeps two spaces after a long option: the 9 characters of --fps N
        // with its indent grow to 22, and 24 would grow to 26.
        left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
        text += left + help + "\n";
    };
    for (size_t r = 0; r < rows; r++) {
        const cli_option& o = table[r];
        if (!o.help) continue;
        line(std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : ""), o.help);
    }
    line("  -h, --help", "print this help and exit");
    return text;
}
