// app_run: the command line, then the window, one headless frame or a recording.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app_options.h"
#include "app_session.h"
#include "cli_args.h"
#include "recorder.h"
#include "window.h"
#include <marzipan/app.h>

namespace fs = std::filesystem;

namespace {
// Empty reads as null in app_assets_dir. The pointer that function returns is into this string, so
// a later change of directory can end its validity.
std::string assets_dir;  // what app_assets_dir() reports

// The program's own directory, from /proc (empty where there is none).
fs::path program_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// The default asset directory: under the working directory, beside the program, or in the
// program's parent (a build tree keeps its programs one level below the assets).
bool find_assets(const char* name, std::string* dir) {
    // The first directory that exists wins. When none does, *dir still gets the plain name, so the
    // app goes on with it after app_run's warning. An absolute name is not looked for elsewhere.
    std::error_code ec;
    if (fs::path(name).is_absolute() || fs::is_directory(name, ec)) {
        *dir = name;
        return fs::is_directory(name, ec);
    }
    const fs::path here = program_dir();
    for (const fs::path& candidate : {here / name, here.parent_path() / name})
        if (!here.empty() && fs::is_directory(candidate, ec)) {
            *dir = candidate.string();
            return true;
        }
    *dir = name;
    return false;
}

// A failing init ends the run here with status 1 and without quit. After that point session_close
// runs even when the picture cannot be written.
int write_png(app_session* s, const char* program) {
    if (!session_init(s)) return 1;
    session_make_pool(s, false);
    const uint64_t at = s->options.at_ms;
    // 1000 / 60 is 16 in whole numbers: for a moment of 40 the replay draws ticks 0, 16 and 32,
    // and the frame asked for then has index 3. Without a replay its index is 0.
    uint64_t index = 0;
    if (s->config->png_replay)
        for (uint64_t t = 0; t < at; t += 1000 / 60, index++)
            session_draw(s, {static_cast<uint32_t>(t), index}, index);
    // Frame 0 of a recording that starts at this moment, so ticks are the milliseconds and the
    // step is floor(60 t): 1000 gives step 60.
    session_draw(s, app_moment_of_frame(at, 0, 60), index);
    int status = 0;
    if (!gfx_save_png(s->options.png.c_str(), s->frame)) {
        std::fprintf(stderr, "%s: cannot write '%s'\n", program, s->options.png.c_str());
        status = 1;
    }
    session_close(s);
    return status;
}
}  // namespace

void session_set_assets_dir(const std::string& dir) {
    assets_dir = dir;
}

const char* app_assets_dir() {
    return assets_dir.empty() ? nullptr : assets_dir.c_str();
}

int app_run(int argc, char** argv, const app_config* config) {
    const char* program = app_name(config);
    app_options o;
    std::string error;
    switch (app_parse_options(argc, argv, config, &o, &error)) {
        case app_command::help:
            std::fputs(app_usage(config).c_str(), stdout);
            return 0;
        case app_command::usage_error:
            return cli_usage_error(program, error);
        case app_command::run:
            break;
    }
    std::error_code ec;
    if (!o.assets.empty() && !fs::is_directory(o.assets, ec))
        return cli_usage_error(program, "--assets: '" + o.assets + "' is not a directory");
    // Raw frames would flood a terminal, so this is refused before the session opens.
    if (o.mode == app_mode::pipe && isatty(STDOUT_FILENO))
        return cli_usage_error(program, "--pipe: standard output is a terminal");
    // Must be done before session_open, which joins a relative music path to the directory found.
    // A given --assets skips the search, and a failed search only warns.
    if (config->assets) {
        const bool found = !o.assets.empty() || find_assets(config->assets, &assets_dir);
        if (!o.assets.empty()) assets_dir = o.assets;
        if (!found)
            std::fprintf(stderr,
                         "%s: no directory '%s' here or beside the program; give --assets DIR\n",
                         program, config->assets);
    }

    app_session s;
    session_open(&s, config, o);
    switch (o.mode) {
        case app_mode::window:
            return window_run(&s);
        case app_mode::png:
            return write_png(&s, program);
        case app_mode::video:
        case app_mode::pipe:
            break;
    }
    const int status = record_run(&s, session_music(&s), program, false);
    session_close(&s);
    return status;
}
