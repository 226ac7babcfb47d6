/*
 * Turns the command line into a checked set of capture options and answers which frames to write
 * and what tick each one gets. A table describes the options for the shared parser, whose results
 * are copied into the options record. Rules about combinations come next, then checks on the
 * values themselves, because the later stages rely on the earlier ones. The first failure stops
 * the parse with a message. The frame questions take finished options and depend on the order and
 * defaults set up here.
 */
#include "capture_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "cli_args.h"
#include "cli_table.h"
#include "record_audio.h"

// The ranges and defaults quoted here are typed by hand. A change to kTable or to a default needs
// the same change in this text.
const char* const kCaptureUsage =
    "usage: capture [options]\n"
    "Runs the demo's frames without a window and records them: chosen frames as PNG files\n"
    "(the default), a video file with the music (--video), or raw frames on standard output\n"
    "(--pipe). Its own messages go to standard error.\n"
    "\n"
    "Frames and ticks:\n"
    "  --frames N        frames to run (default 1; with --video or --pipe one loop of the\n"
    "                    music, or 60 seconds without a music file)\n"
    "  --seconds S       run S seconds (a decimal number) at the frame rate instead\n"
    "  --fps F           frames per second, 1 to 1000 (default 60 with --video or --pipe):\n"
    "                    frame k gets tick T + floor((k-1)*1000/F), in step with the music\n"
    "  --start-tick T    tick count of frame 1, in milliseconds (default 0)\n"
    "  --tick-step D     frame files without --fps: milliseconds added per frame (default\n"
    "                    16), frame k gets T + (k-1)*D\n"
    "                    (ticks wrap at 2^32 like the millisecond clock)\n"
    "  --assets DIR      the demo's asset files (default ./assets); each one missing or\n"
    "                    unreadable gets a line on standard error, the frames are drawn\n"
    "                    without it\n"
    "\n"
    "Frame files (the default): RGB PNG files DIR/frame_NNNNN.png (NNNNN: the frame number)\n"
    "  --only K1,K2,...  write these frames (1..N)\n"
    "  --every K         write frames K, 2K, ... up to N\n"
    "                    (without --only or --every: the last frame)\n"
    "  --out DIR         directory for the files (default .; created if missing)\n"
    "  --raw             also write DIR/frame_NNNNN.rgba: the 640x360 pixels 0xRRGGBBAA as\n"
    "                    little-endian uint32, row by row\n"
    "\n"
    "Video:\n"
    "  --video FILE      FILE.mp4: H.264 (yuv420p) and AAC, playable in browsers;\n"
    "                    FILE.mkv: the same in Matroska. The file appears when complete\n"
    "                    (Ctrl-C stops without leaving one).\n"
    "                    yuv420p keeps colour at half resolution (converted with BT.709\n"
    "                    coefficients, limited range, exact rounding): use --lossless for\n"
    "                    the exact pixels\n"
    "  --lossless        FILE.mkv with FFV1 RGB pictures and PCM sound, whose decoded frames\n"
    "                    equal the drawn ones bit for bit\n"
    "  --no-audio        leave the music out (with it: the music file at half volume, looped\n"
    "                    from the first frame, 44.1 kHz stereo)\n"
    "  --scale K         enlarge each frame K times by whole pixels, 1 to 6 (default 3:\n"
    "                    1920x1080, as the window shows it); also for --pipe\n"
    "\n"
    "Pipe:\n"
    "  --pipe            every frame (after --scale) as packed RGB24 (3 bytes a pixel, rows\n"
    "                    top to bottom) on standard output and nothing else there; players\n"
    "                    want yuv420p, and the music is a second input, for example:\n"
    "    capture --pipe --fps 60 | ffmpeg -f rawvideo -pix_fmt rgb24 -s 1920x1080 -r 60 -i - \\\n"
    "        -i assets/marzipan.wav -pix_fmt yuv420p -shortest out.mp4\n"
    "\n"
    "  --threads N       draw with N threads, 1 to 16, each a band of rows (default 2; 1: one\n"
    "                    thread); the frames are the same with any N\n"
    "  -h, --help        this text\n";

namespace {
// The upper bound passed on is the largest uint32_t, so the cast loses nothing. On failure the
// value is left as it was.
bool parse_number(const char* text, uint32_t min, uint32_t* value) {
    int64_t v;
    if (!cli_parse_int(text, min, UINT32_MAX, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// Cuts the text at its commas: "2,5" gives the items "2" and "5". On failure the frames read so
// far stay in the list, so the caller has to give up on it.
bool parse_frame_list(const char* text, std::vector<uint32_t>* frames) {
    const char* p = text;
    while (true) {
        const char* comma = std::strchr(p, ',');
        const std::string item = comma ? std::string(p, comma) : std::string(p);
        uint32_t k;
        // Lets 0 through, so that check_frame_choice can refuse it with a message that names the
        // permitted range.
        if (!parse_number(item.c_str(), 0, &k)) return false;
        frames->push_back(k);
        if (!comma) return true;
        p = comma + 1;
    }
}

// Returns false so that a check can set its message and leave in one statement.
bool fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
}

bool ends_with(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // Strictly longer than the suffix: a bare ".mp4" has no name in front and does not count.
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

constexpr double kMaxSeconds = 1e7;  // some 116 days; the frame count bound comes first

// What check_values needs of the command line beyond the options record.
struct given_options {
    // The options record holds defaults as well as given values and cannot tell them apart. These
    // flags remember which of the three were really on the command line.
    bool frames = false, seconds = false, fps = false;
    double seconds_value = 0;
};

// The values' own rules, once the options' rules (kRules) hold.
bool check_values(const given_options& g, capture_options* o, std::string* error) {
    // The steps below depend on their order: the default frame rate has to be in place before
    // seconds are turned into frames, and that count has to replace the 0 that stands for a whole
    // loop.
    const bool recording = o->mode != capture_mode::files;
    if (o->mode == capture_mode::video) {
        if (!ends_with(o->video, ".mp4") && !ends_with(o->video, ".mkv"))
            return fail(error, "option --video: '" + o->video + "' does not end in .mp4 or .mkv");
        if (o->lossless && !ends_with(o->video, ".mkv"))
            return fail(error, "option --lossless: '" + o->video +
                                   "' does not end in .mkv (lossless video is Matroska)");
    }
    if (recording) {
        if (!g.fps) o->fps = kCaptureDefaultFps;
        // This meaning of 0 is why an explicit --frames 0 is refused while parsing.
        if (!g.frames) o->frames = 0;  // one loop of the music, known once its file is read
    }
    if (g.seconds) {
        // Frame files have a rate here because the rules make --seconds demand --fps. For example,
        // 2.5 s at 30 fps gives 75 frames, while 0.01 s gives 0.3, which rounds to 0 and is
        // refused.
        const double frames = std::round(g.seconds_value * o->fps);
        if (frames < 1)
            return fail(error, "option --seconds: shorter than one frame at " +
                                   std::to_string(o->fps) + " fps");
        // Compared as a double, before the cast: 10,000,000 s at 1000 fps would be 10^10 frames,
        // more than 32 bits hold.
        if (frames > UINT32_MAX) return fail(error, "option --seconds: more than 2^32 frames");
        o->frames = static_cast<uint32_t>(frames);
    }
    return true;
}

// For frame files only. A recording may still have a frame count of 0 at this point, and any
// choice of frames would then seem out of range.
bool check_frame_choice(capture_options* o, std::string* error) {
    for (uint32_t k : o->only)
        if (k < 1 || k > o->frames)
            return fail(error, "option --only: frame " + std::to_string(k) + " is not in 1.." +
                                   std::to_string(o->frames));
    // An interval longer than the run would finish without writing a single file. Without --every
    // the value is 0 and passes.
    if (o->every > o->frames)
        return fail(error, "option --every: " + std::to_string(o->every) + " selects no frame of " +
                               std::to_string(o->frames));
    // capture_writes_frame searches this list by bisection, which needs it sorted. Frames named
    // twice are kept once.
    std::sort(o->only.begin(), o->only.end());
    o->only.erase(std::unique(o->only.begin(), o->only.end()), o->only.end());
    return true;
}
}  // namespace

namespace {
// Indexes both kTable and the parsed values, so its order must match the table's rows. A new
// option needs its name here and its row there at the same place; the compiler does not notice two
// rows that are swapped.
enum row {
    kFrames,
    kSeconds,
    kFps,
    kStartTick,
    kTickStep,
    kAssets,
    kOnly,
    kEvery,
    kOut,
    kRaw,
    kVideo,
    kLossless,
    kNoAudio,
    kScale,
    kPipe,
    kThreads,
    // The number of options, which sizes the table and the array of values. Keep it last.
    kRows
};

// The command line's table: every option once, its value's rules and, for the whole numbers
// whose rules come later (--frames 0, --every 0), the widest range.
const cli_option kTable[kRows] = {
    {"--frames", "N", cli_kind::whole, 0, UINT32_MAX, nullptr, nullptr,
     "whole number from 0 to 4294967295"},
    {"--seconds", "S", cli_kind::decimal, 0, kMaxSeconds, nullptr, nullptr,
     "number of seconds above 0"},
    {"--fps", "F", cli_kind::whole, 1, 1000, nullptr, nullptr},
    {"--start-tick", "T", cli_kind::whole, 0, UINT32_MAX, nullptr, nullptr},
    {"--tick-step", "D", cli_kind::whole, 0, UINT32_MAX, nullptr, nullptr},
    {"--assets", "DIR", cli_kind::text, 0, 0, nullptr, "directory name"},
    {"--only", "K1,K2,...", cli_kind::text, 0, 0, nullptr, "list",
     "comma-separated list of frame numbers"},
    {"--every", "K", cli_kind::whole, 0, UINT32_MAX, nullptr, nullptr},
    {"--out", "DIR", cli_kind::text, 0, 0, nullptr, "directory name"},
    {"--raw", nullptr, cli_kind::flag, 0, 0, nullptr, nullptr},
    {"--video", "FILE", cli_kind::text, 0, 0, nullptr, "file name"},
    {"--lossless", nullptr, cli_kind::flag, 0, 0, nullptr, nullptr},
    {"--no-audio", nullptr, cli_kind::flag, 0, 0, nullptr, nullptr},
    {"--scale", "K", cli_kind::whole, 1, 6, nullptr, nullptr},
    {"--pipe", nullptr, cli_kind::flag, 0, 0, nullptr, nullptr},
    {"--threads", "N", cli_kind::whole, 1, 16, nullptr, nullptr},
};

// Which options go together: the frame files', the recordings' and the frame count's.
const cli_rule kRules[] = {
    {cli_rule_kind::excludes, {kVideo}, {kPipe}, "options {a} and {b} exclude each other"},
    {cli_rule_kind::excludes,
     {kOnly, kEvery, kOut, kRaw},
     {kVideo, kPipe},
     "option {a} is for frame files, not {b}"},
    {cli_rule_kind::excludes,
     {kTickStep},
     {kVideo, kPipe},
     "option {a} is for frame files; {b} takes --fps"},
    {cli_rule_kind::excludes, {kFps}, {kTickStep}, "options {a} and {b} exclude each other"},
    {cli_rule_kind::excludes, {kFrames}, {kSeconds}, "options {a} and {b} exclude each other"},
    {cli_rule_kind::needs, {kScale}, {kVideo, kPipe}},
    {cli_rule_kind::needs, {kLossless}, {kVideo}},
    {cli_rule_kind::needs, {kNoAudio}, {kVideo}},
    {cli_rule_kind::needs, {kSeconds}, {kFps, kVideo, kPipe}, "{a} needs --fps for frame files"},
    {cli_rule_kind::excludes, {kOnly}, {kEvery}, "options {a} and {b} exclude each other"},
};

// The table's own messages name the option first ("--fps: ..."); the tool's say "option".
bool table_error(std::string* error) {
    // Searching backwards from position 0 tests just the start of the text. "--fps: ..." becomes
    // "option --fps: ...", while a message that already opens with "option" stays as it is.
    if (error->rfind("--", 0) == 0) *error = "option " + *error;
    return false;
}
}  // namespace

// Starts from fresh defaults, so nothing of an earlier parse survives in the record. When it
// returns false, the error holds the reason and the record may be half filled.
bool parse_capture_options(int argc, const char* const* argv, capture_options* o,
                           std::string* error) {
    *o = capture_options{};
    // One slot per row of kTable, filled by the parser and read again by the rule check further
    // down.
    cli_value v[kRows];
    switch (cli_parse(argc, argv, kTable, kRows, v, nullptr, 0, error)) {
        // Help ends the parse before any rule is checked; the record then holds just the defaults
        // and this flag.
        case cli_result::help:
            o->help = true;
            return true;
        case cli_result::error:
            return table_error(error);
        case cli_result::ok:
            break;
    }
    given_options g;
    if (v[kFrames].given) {
        // The table admits 0 so that this more precise message can be given in place of a range.
        if (v[kFrames].whole == 0) return fail(error, "option --frames: must be at least 1");
        o->frames = static_cast<uint32_t>(v[kFrames].whole);
        g.frames = true;
    }
    if (v[kSeconds].given) {
        // The table's lower bound includes 0, so it is excluded here. The message quotes the
        // argument as it was typed, since the parsed value holds only the number.
        if (v[kSeconds].decimal <= 0)
            return fail(error, std::string("option --seconds: '") + argv[v[kSeconds].at + 1] +
                                   "' is not a number of seconds above 0");
        g.seconds = true;
        g.seconds_value = v[kSeconds].decimal;
    }
    if (v[kFps].given) {
        // The table limits this to 1 to 1000, so a given rate cannot be 0, the value capture_tick
        // takes to mean that frames advance by the tick step.
        o->fps = static_cast<uint32_t>(v[kFps].whole);
        g.fps = true;
    }
    if (v[kStartTick].given) o->start_tick = static_cast<uint32_t>(v[kStartTick].whole);
    if (v[kTickStep].given) o->tick_step = static_cast<uint32_t>(v[kTickStep].whole);
    if (v[kAssets].given) {
        o->assets = v[kAssets].text;
        // Lets the caller insist that a directory named by the user exists, without demanding it
        // of the default one.
        o->assets_given = true;
    }
    if (v[kOnly].given && !parse_frame_list(v[kOnly].text, &o->only))
        return fail(error, std::string("option --only: '") + v[kOnly].text +
                               "' is not a comma-separated list of frame numbers");
    if (v[kEvery].given) {
        // In the record 0 means that no interval was chosen, so it cannot be accepted as one.
        if (v[kEvery].whole == 0) return fail(error, "option --every: must be at least 1");
        o->every = static_cast<uint32_t>(v[kEvery].whole);
    }
    if (v[kOut].given) o->out_dir = v[kOut].text;
    o->raw = v[kRaw].given;
    if (v[kVideo].given) {
        o->video = v[kVideo].text;
        o->mode = capture_mode::video;
    }
    // With both options given the mode stays at video for the moment; the first entry of kRules
    // then rejects the pair.
    if (v[kPipe].given && o->mode != capture_mode::video) o->mode = capture_mode::pipe;
    o->lossless = v[kLossless].given;
    o->audio = !v[kNoAudio].given;
    if (v[kScale].given) o->scale = static_cast<int>(v[kScale].whole);
    if (v[kThreads].given) o->threads = static_cast<uint32_t>(v[kThreads].whole);
    // Has to come before check_values, which counts on the combinations being valid. By now the
    // record is filled, but a conflict still makes the whole parse fail.
    if (!cli_check(kTable, v, kRules, std::size(kRules), error)) return table_error(error);
    if (!check_values(g, o, error)) return false;
    // Comes last because it compares against the final frame count, which --seconds may have set
    // in check_values.
    return o->mode != capture_mode::files || check_frame_choice(o, error);
}

// Frame numbers start at 1. A list wins over an interval, and with neither only the last frame is
// written. An interval of 30 in a run of 100 picks frames 30, 60 and 90.
bool capture_writes_frame(const capture_options& o, uint32_t k) {
    if (!o.only.empty()) return std::binary_search(o.only.begin(), o.only.end(), k);
    if (o.every) return k % o.every == 0;
    return k == o.frames;
}

// Each tick is worked out from the frame number and not from the tick before, so rounding does not
// add up. At 60 fps from tick 0, frames 1 to 4 get 0, 16, 33 and 50.
uint32_t capture_tick(const capture_options& o, uint32_t k) {
    // Frame 1 falls on the start tick itself. The number must be at least 1, as 0 would wrap to a
    // huge count.
    const uint64_t n = static_cast<uint64_t>(k) - 1;
    // Unsigned 32-bit sums and products wrap modulo 2^32 like the millisecond clock; the
    // frame-rate quotient is taken in 64 bits first so that no frame number overflows it.
    if (o.fps) return o.start_tick + static_cast<uint32_t>(n * 1000 / o.fps);
    // With a start of 4294967290 and a step of 16, frame 2 wraps round to tick 10.
    return o.start_tick + static_cast<uint32_t>(n) * o.tick_step;
}

// Adds the tool's own default length to the shared calculation, for recordings without a music
// file; the usage text gives it as 60 seconds.
uint32_t capture_loop_frames(uint32_t fps, uint64_t music_frames, uint32_t sample_rate) {
    return music_loop_frames(fps, music_frames, sample_rate, kCaptureDefaultSeconds);
}
