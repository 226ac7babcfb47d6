/*
 * Turns a command line and an app's config into an app_options, and writes the matching help.
 * fill_table builds the option table from the config for both app_parse_options and app_usage, so
 * the two agree on names and defaults. cli_parse checks each value against its row; apply then
 * copies the values over the config's defaults, has cli_check test the combinations in kRules, and
 * derives the mode and the frame count. The result is built in a local copy and assigned once, so
 * a failed parse changes only the error text.
 */
#include "app_options.h"

#include <cmath>
#include <iterator>

#include "cli_table.h"
#include <marzipan/app.h>
#include <marzipan/bands.h>

namespace {
// Each name is the index of one option in both the table and the values array, and kRules refers
// to options by it. The order is also the order of --help. kRows comes last so that it is the row
// count; a new name needs its entry in fill_table as well.
enum row {
    kFullscreen,
    kWindowedScale,
    kFps,
    kVsync,
    kMute,
    kInStep,
    kThreads,
    kPresent,
    kPng,
    kAt,
    kTicks,
    kVideo,
    kPipe,
    kLossless,
    kNoAudio,
    kSeconds,
    kFrames,
    kScale,
    kFrom,
    kAssets,
    kRows
};

// Bounds --seconds and --from. In milliseconds it is 1e10, below the 2^40 for which
// app_moment_of_frame is exact.
constexpr double kMaxSeconds = 1e7;  // some 116 days

// The --png moment's bound: a replaying app draws every 60 Hz frame up to it.
double png_max_ms(const app_config* c) {
    // In milliseconds, with one hour for 0. The double return type lets the division for --at keep
    // its fraction: a png_max_ms of 2500 gives 2.5 seconds.
    return c->png_max_ms ? c->png_max_ms : 3600000;
}

// The app's default present mode: the config's, fast when it names none.
present_mode default_present(const app_config* c) {
    present_mode m = present_mode::fast;
    // The result is ignored, so an unknown name in the config gives no error, unlike one given to
    // --present.
    if (c->present) present_mode_from_name(c->present, &m);
    return m;
}

// Names the default first, so the text has to follow default_present. The line breaks inside carry
// the spaces that line up with cli_help's column.
const char* present_help(const app_config* c) {
    switch (default_present(c)) {
        case present_mode::sdl:
            return "how the window shows frames: sdl (the default: SDL's software renderer),\n"
                   "                      fast (our scaler straight into the window: the least "
                   "processor time),\n"
                   "                      accelerated (SDL's GPU renderer)";
        case present_mode::accelerated:
            return "how the window shows frames: accelerated (the default: SDL's GPU\n"
                   "                      renderer), sdl (SDL's software renderer), fast (our "
                   "scaler straight\n"
                   "                      into the window: the least processor time)";
        case present_mode::fast:
            break;
    }
    return "how the window shows frames: fast (the default: our scaler straight into\n"
           "                      the window, the least processor time), sdl (SDL's software "
           "renderer),\n"
           "                      accelerated (SDL's GPU renderer)";
}

void fill_table(const app_config* c, cli_option* t) {
    using k = cli_kind;
    t[kFullscreen] = {"--fullscreen",
                      nullptr,
                      k::flag,
                      0,
                      0,
                      "start in desktop fullscreen (F11 or Alt+Enter toggles it)",
                      nullptr};
    t[kWindowedScale] = {"--windowed-scale",
                         "K",
                         k::whole,
                         1,
                         3,
                         "a window of 640K x 360K pixels, K from 1 to 3",
                         nullptr};
    t[kFps] = {"--fps",
               "N",
               k::whole,
               1,
               1000,
               "frames per second, 1 to 1000: the window's pace, a recording's rate "
               "(60)",
               nullptr};
    t[kVsync] = {"--vsync", nullptr, k::flag, 0, 0, "wait for the display's vertical sync instead",
                 nullptr};
    t[kMute] = {"--mute", nullptr, k::flag, 0, 0, "start without opening audio", nullptr};
    t[kInStep] = {"--in-step", nullptr, k::flag,
                  0,           0,       "window: the scenes follow the clock, not the frames drawn",
                  nullptr};
    // The upper bound comes from GFX_BANDS_MAX while the help text spells out 16, so a change of
    // the constant needs the text changed too.
    t[kThreads] = {
        "--threads",
        "N",
        k::whole,
        1,
        GFX_BANDS_MAX,
        "draw with N threads, 1 to 16, in bands of rows (default 2; with --fps or\n"
        "                      --vsync one thread, and 2 only while one alone would miss frames)",
        nullptr};
    t[kPresent] = {"--present", "MODE", k::text, 0, 0, present_help(c), "present mode"};
    t[kPng] = {"--png",    "FILE", k::text, 0, 0, "draw one frame headless and write it to FILE",
               "file name"};
    // The limit is in seconds here and in milliseconds for --ticks, both from png_max_ms, so the
    // two options reach the same last moment.
    t[kAt] = {"--at",
              "S",
              k::decimal,
              0,
              png_max_ms(c) / 1000,
              "the moment of that frame in seconds, a decimal",
              nullptr};
    t[kTicks] = {"--ticks", "MS",          k::whole,
                 0,         png_max_ms(c), "the same moment in whole milliseconds",
                 nullptr};
    t[kVideo] = {"--video",  "FILE",
                 k::text,    0,
                 0,          "record FILE.mp4 (H.264, AAC) or FILE.mkv, named when complete",
                 "file name"};
    t[kPipe] = {
        "--pipe",
        nullptr,
        k::flag,
        0,
        0,
        "every frame, enlarged, as packed RGB24 on standard output, nothing\n"
        "                      else there; players want yuv420p, the music a second input:\n"
        "                      ... --pipe | ffmpeg -f rawvideo -pix_fmt rgb24 -s 1920x1080 -r 60"
        "\n"
        "                        -i - -i music.wav -pix_fmt yuv420p -shortest out.mp4",
        nullptr};
    t[kLossless] = {
        "--lossless", nullptr, k::flag, 0, 0, "FFV1 and PCM in FILE.mkv: the drawn frames exactly",
        nullptr};
    t[kNoAudio] = {"--no-audio", nullptr, k::flag, 0, 0, "leave the music out of the video",
                   nullptr};
    t[kSeconds] = {"--seconds", "S",
                   k::decimal,  0,
                   kMaxSeconds, "record S seconds (default: one loop of the music, or 60)",
                   nullptr};
    t[kFrames] = {"--frames", "N", k::whole, 1, UINT32_MAX, "record N frames instead", nullptr};
    t[kScale] = {"--scale", "K", k::whole,
                 1,         6,   "enlarge recorded frames K times, 1 to 6 (default 3: 1920x1080)",
                 nullptr};
    t[kFrom] = {"--from", "S",         k::decimal,
                0,        kMaxSeconds, "start S seconds in: scenes, clock and music together",
                nullptr};
    t[kAssets] = {"--assets",
                  "DIR",
                  k::text,
                  0,
                  0,
                  c->assets ? "the asset files (default: found beside the program)" : nullptr,
                  "directory name"};
    if (!c->assets) t[kAssets].name = "";  // no such option: the name can never match
}

bool fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
}

// Rounds down to whole milliseconds. The small addend makes up for decimals that binary cannot
// hold: 1.005 * 1000 comes out just under 1005, and a plain floor would give 1004.
uint64_t whole_ms(double seconds) {
    return static_cast<uint64_t>(std::floor(seconds * 1000 + 1e-9));
}

// Which options go together: one of the window, --png, --video and --pipe, each with its own.
const cli_rule kRules[] = {
    {cli_rule_kind::excludes,
     {kPng},
     {kVideo, kPipe},
     "--png, --video and --pipe exclude each other"},
    {cli_rule_kind::excludes, {kVideo}, {kPipe}, "--png, --video and --pipe exclude each other"},
    {cli_rule_kind::excludes, {kFps}, {kVsync}},
    {cli_rule_kind::excludes, {kAt}, {kTicks}},
    {cli_rule_kind::needs, {kAt}, {kPng}},
    {cli_rule_kind::needs, {kTicks}, {kPng}},
    {cli_rule_kind::needs, {kSeconds}, {kVideo, kPipe}},
    {cli_rule_kind::needs, {kFrames}, {kVideo, kPipe}},
    {cli_rule_kind::needs, {kScale}, {kVideo, kPipe}},
    {cli_rule_kind::needs, {kLossless}, {kVideo}},
    {cli_rule_kind::needs, {kNoAudio}, {kVideo}},
    {cli_rule_kind::excludes, {kFrames}, {kSeconds}},
    {cli_rule_kind::excludes,
     {kFrom},
     {kPng},
     "{a} is for --video, --pipe and the window; {b} takes --at"},
};

// Expects the values cli_parse filled, each already inside its row's range. Most options not given
// leave *o as it was, so the caller puts the config's defaults in first. On false *error is set
// and *o may be half filled.
bool apply(const cli_value* v, const cli_option* t, app_options* o, std::string* error) {
    o->fullscreen = v[kFullscreen].given;
    if (v[kWindowedScale].given) o->windowed_scale = static_cast<int>(v[kWindowedScale].whole);
    if (v[kFps].given) o->fps = static_cast<int>(v[kFps].whole);
    o->vsync = v[kVsync].given;
    o->mute = v[kMute].given;
    o->in_step = v[kInStep].given;
    // threads_given keeps a typed --threads 2 apart from the default 2, which a paced window
    // treats differently.
    if (v[kThreads].given) {
        o->threads = static_cast<int>(v[kThreads].whole);
        o->threads_given = true;
    }
    // The table only checks that the text is not empty, so the name is looked up here, before the
    // rules are tested.
    if (v[kPresent].given && !present_mode_from_name(v[kPresent].text, &o->present))
        return fail(error, "--present: '" + std::string(v[kPresent].text) +
                               "' is none of sdl, fast, accelerated");
    if (v[kAssets].given) o->assets = v[kAssets].text;

    // From here on the combinations hold: at most one of --png, --video and --pipe is given, and
    // --frames never comes with --seconds. The code below relies on that and does not test it
    // again.
    if (!cli_check(t, v, kRules, std::size(kRules), error)) return false;
    const bool png = v[kPng].given, video = v[kVideo].given, pipe = v[kPipe].given;
    o->mode = png     ? app_mode::png
              : video ? app_mode::video
              : pipe  ? app_mode::pipe
                      : app_mode::window;
    const bool recording = video || pipe;
    if (png) {
        o->png = v[kPng].text;
        if (v[kAt].given) o->at_ms = whole_ms(v[kAt].decimal);
        if (v[kTicks].given) o->at_ms = static_cast<uint64_t>(v[kTicks].whole);
    }
    if (v[kFrom].given) {
        o->from_ms = whole_ms(v[kFrom].decimal);
        // Kept apart from from_ms, since --from 0 gives the same 0 as no option.
        o->from_given = true;
    }
    if (video) {
        o->video = v[kVideo].text;
        // The length test refuses a bare ".mp4", which has an ending but no name.
        const bool mp4 = o->video.size() > 4 && o->video.ends_with(".mp4");
        const bool mkv = o->video.size() > 4 && o->video.ends_with(".mkv");
        if (!mp4 && !mkv)
            return fail(error, "--video: '" + o->video + "' does not end in .mp4 or .mkv");
        o->lossless = v[kLossless].given;
        if (o->lossless && !mkv)
            return fail(error, "--lossless: '" + o->video +
                                   "' does not end in .mkv (lossless video is Matroska)");
        o->audio = !v[kNoAudio].given;
    }
    if (recording) {
        // Must come before --seconds is turned into frames. In a window fps stays 0, which means
        // unpaced, so the default is filled in for recordings only.
        if (!o->fps) o->fps = kAppRecordFps;
        if (v[kScale].given) o->scale = static_cast<int>(v[kScale].whole);
        if (v[kFrames].given) o->frames = static_cast<uint32_t>(v[kFrames].whole);
        if (v[kSeconds].given) {
            // Rounds to the nearest frame: 2.51 seconds at 60 fps is 150.6, so 151 frames, while
            // 0.001 seconds is 0.06, so none. Zero must not get through, as frames = 0 stands for
            // one loop of the music.
            const double frames = std::round(v[kSeconds].decimal * o->fps);
            if (frames < 1)
                return fail(error, "--seconds: shorter than one frame at " +
                                       std::to_string(o->fps) + " fps");
            // Tested as a double before the cast: 1e7 seconds at 1000 fps is 1e10 frames, more
            // than the field holds.
            if (frames > UINT32_MAX) return fail(error, "--seconds: more than 2^32 frames");
            o->frames = static_cast<uint32_t>(frames);
        }
    }
    return true;
}
}  // namespace

const char* app_name(const app_config* c) {
    return c->name ? c->name : c->title;
}

app_command app_parse_options(int argc, const char* const* argv, const app_config* config,
                              app_options* options, std::string* error) {
    cli_option table[kRows];
    fill_table(config, table);
    cli_value values[kRows];
    // The null list and the count of 0 allow no positional argument, so a stray word is a usage
    // error.
    switch (cli_parse(argc, argv, table, kRows, values, nullptr, 0, error)) {
        case cli_result::help:
            return app_command::help;
        case cli_result::error:
            return app_command::usage_error;
        case cli_result::ok:
            break;
    }
    app_options o;
    o.windowed_scale = config->windowed_scale ? config->windowed_scale : 3;
    o.at_ms = config->png_ms;
    o.present = default_present(config);
    if (!apply(values, table, &o, error)) return app_command::usage_error;
    *options = o;
    return app_command::run;
}

std::string app_usage(const app_config* config) {
    cli_option table[kRows];
    fill_table(config, table);
    std::string text = std::string("usage: ") + app_name(config) + " [OPTIONS]\n";
    if (config->about) text += std::string(config->about) + "\n";
    text += "In a window by default; --png draws one frame, --video and --pipe record.\n\n";
    text += cli_help(table, kRows);
    text += "\nKeys: Escape quits; F11 or Alt+Enter toggles fullscreen.\n";
    return text;
}
