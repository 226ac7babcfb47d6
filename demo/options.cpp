/*
 * Turns the command line into a demo_options value and builds the help text from the same table,
 * so a row in kOptions is both parsed and documented. The parser looks up each argument by name,
 * and the row's member pointers decide whether it sets a bool or reads a value. Results collect in
 * a local copy that reaches the caller only once every argument has passed, so help and errors
 * leave the caller's options as they were.
 */
#include "options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cli_args.h"
#include <marzipan/bands.h>

namespace {
// One option: a flag sets a bool, a valued option reads a whole number within [min, max] or,
// for --present, a mode's name.
struct option_row {
    const char* name;
    const char* value;  // the value's name in the help; nullptr for a flag
    // At most one of flag and number is set. A row with both null is read as a present mode, so
    // another option with a named value needs its own branch in the parser.
    bool demo_options::*flag;
    int demo_options::*number;
    int64_t min, max;
    const char* help;
};

const option_row kOptions[] = {
    {"--fullscreen", nullptr, &demo_options::fullscreen, nullptr, 0, 0,
     "start in desktop fullscreen (F11 or Alt+Enter toggles it)"},
    {"--windowed-scale", "K", nullptr, &demo_options::windowed_scale, 1, 3,
     "a window of 640K x 360K pixels, K from 1 to 3 (default 3: 1920x1080)"},
    {"--fps", "N", nullptr, &demo_options::fps, 1, 1000,
     "pace to N frames per second, 1 to 1000 (the speed of an N fps recording)"},
    {"--vsync", nullptr, &demo_options::vsync, nullptr, 0, 0,
     "wait for the display's vertical sync instead (--present fast paces\n"
     "to the display's refresh rate)"},
    {"--mute", nullptr, &demo_options::mute, nullptr, 0, 0, "start without opening audio"},
    {"--threads", "N", nullptr, &demo_options::threads, 1, GFX_BANDS_MAX,
     "draw with N threads, 1 to 16, each a band of rows (default 2; with --fps\n"
     "or --vsync one, and 2 only while one alone would miss the frame)"},
    {"--present", "MODE", nullptr, nullptr, 0, 0,
     "how the window shows frames: sdl (the default: SDL's software renderer),\n"
     "fast (the demo's own scaler into the window: the least processor time),\n"
     "accelerated (SDL's GPU renderer)"},
};
}  // namespace

demo_command parse_demo_options(int argc, const char* const* argv, demo_options* options,
                                std::string* error) {
    demo_options o;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // Help wins over whatever follows it, but not over an error before it. Right after an
        // option that takes a value, --help is read as that value.
        if (cli_is_help(arg)) return demo_command::help;
        const option_row* row = nullptr;
        // The whole argument must match, so --fps=60 is reported as unknown.
        for (const option_row& r : kOptions)
            if (!std::strcmp(arg, r.name)) row = &r;
        if (!row) {
            *error = std::string(arg[0] == '-' ? "unknown option '" : "unexpected argument '") +
                     arg + "'";
            return demo_command::usage_error;
        }
        if (row->flag) {
            o.*row->flag = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = std::string(row->name) + " needs a value";
            return demo_command::usage_error;
        }
        if (!row->number) {
            if (!present_mode_from_name(argv[++i], &o.present)) {
                *error = std::string(row->name) + ": '" + argv[i] +
                         "' is none of sdl, fast, accelerated";
                return demo_command::usage_error;
            }
            continue;
        }
        int64_t v;
        if (!cli_parse_int(argv[++i], row->min, row->max, &v)) {
            *error = std::string(row->name) + ": '" + argv[i] + "' is not a whole number from " +
                     std::to_string(row->min) + " to " + std::to_string(row->max);
            return demo_command::usage_error;
        }
        o.*row->number = static_cast<int>(v);
    }
    // Tested after the loop so that the order of the two does not matter. An fps of 0 can only
    // mean not given, as the table's range starts at 1.
    if (o.fps && o.vsync) {
        *error = "--fps and --vsync exclude each other";
        return demo_command::usage_error;
    }
    *options = o;
    return demo_command::run;
}

std::string demo_usage() {
    constexpr size_t kHelpColumn = 22;
    std::string text =
        "usage: demo [OPTIONS]\n"
        "Voyage Into The Marzipan Lantern Continuum. Run it from the directory that holds "
        "assets/.\n\n";
    for (const option_row& r : kOptions) {
        std::string left = std::string("  ") + r.name + (r.value ? std::string(" ") + r.value : "");
        // The longest entry, --windowed-scale K with its indent, is 20 characters, so the
        // two-space gap ends exactly at column 22. A longer one would push its first help line out
        // of the column.
        left.resize(std::max<size_t>(left.size() + 2, kHelpColumn), ' ');
        text += left;
        // A help of several lines continues under its first.
        for (const char* c = r.help; *c; c++)
            text += *c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, *c);
        text += "\n";
    }
    // The help option has no table row, so its line is padded by hand to the same 22 columns.
    text +=
        "  -h, --help          print this help and exit\n\n"
        "Keys: Escape quits; F11 or Alt+Enter toggles fullscreen.\n";
    return text;
}
