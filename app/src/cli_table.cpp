#include "cli_table.h"

#include <algorithm>
#include <cstring>

#include "cli_args.h"

namespace {
std::string number_text(double v, cli_kind kind) {
    if (kind == cli_kind::whole) return std::to_string(static_cast<int64_t>(v));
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
    for (int i = 1; i < argc; i++)
        if (cli_is_help(argv[i])) return cli_result::help;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        size_t row = rows;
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
        cli_value v;
        v.given = true;
        v.at = i;
        if (o.kind != cli_kind::flag) {
            if (i + 1 >= argc) {
                *error = std::string(o.name) + " needs a value";
                return cli_result::error;
            }
            if (!read_value(o, argv[++i], &v, error)) return cli_result::error;
        }
        values[row] = v;
    }
    return cli_result::ok;
}

std::string cli_help(const cli_option* table, size_t rows) {
    constexpr size_t kHelpColumn = 22;
    std::string text;
    auto line = [&](std::string left, const char* help) {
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
