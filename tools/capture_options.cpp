#include "capture_options.h"

#include <algorithm>
#include <charconv>
#include <cstring>

const char* const kCaptureUsage =
    "usage: capture [options]\n"
    "Runs the demo's frames without a window or audio, with the assets under ./assets, and\n"
    "writes chosen frames as RGB PNG files DIR/frame_NNNNN.png (NNNNN: the frame number).\n"
    "  --frames N        frames to run (default 1)\n"
    "  --start-tick T    tick count of frame 1, in milliseconds (default 0)\n"
    "  --tick-step D     milliseconds added per frame (default 16); frame k gets T + (k-1)*D,\n"
    "                    wrapping at 2^32 like the millisecond clock\n"
    "  --only K1,K2,...  write these frames (1..N)\n"
    "  --every K         write frames K, 2K, ... up to N\n"
    "                    (without --only or --every: the last frame)\n"
    "  --out DIR         directory for the files (default .; created if missing)\n"
    "  --raw             also write DIR/frame_NNNNN.rgba: the 640x360 pixels 0xRRGGBBAA as\n"
    "                    little-endian uint32, row by row\n"
    "  --threads N       draw with N threads, 1 to 16, each a band of rows (default 2; 1: one\n"
    "                    thread); the frames are the same with any N\n"
    "  --help            this text\n";

namespace {
// A whole unsigned decimal number: digits only, no sign, no spaces, fits 32 bits.
bool parse_number(const char* text, uint32_t* value) {
    const char* end = text + std::strlen(text);
    if (text == end || *text < '0' || *text > '9') return false;
    const auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end;
}

bool parse_frame_list(const char* text, std::vector<uint32_t>* frames) {
    const char* p = text;
    while (true) {
        const char* comma = std::strchr(p, ',');
        const std::string item = comma ? std::string(p, comma) : std::string(p);
        uint32_t k;
        if (!parse_number(item.c_str(), &k)) return false;
        frames->push_back(k);
        if (!comma) return true;
        p = comma + 1;
    }
}

bool fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
}
}  // namespace

bool parse_capture_options(int argc, const char* const* argv, capture_options* o,
                           std::string* error) {
    *o = capture_options{};
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            o->help = true;
            return true;
        }
        if (arg == "--raw") {
            o->raw = true;
            continue;
        }
        const bool takes_value = arg == "--frames" || arg == "--start-tick" ||
                                 arg == "--tick-step" || arg == "--only" || arg == "--every" ||
                                 arg == "--out" || arg == "--threads";
        if (!takes_value) return fail(error, "unknown option '" + arg + "'");
        if (i + 1 >= argc) return fail(error, "option " + arg + " needs a value");
        const char* value = argv[++i];
        const std::string bad_number = "option " + arg + ": '" + value + "' is not a ";
        if (arg == "--out") {
            if (!*value) return fail(error, "option --out: empty directory name");
            o->out_dir = value;
        } else if (arg == "--only") {
            o->only.clear();
            if (!parse_frame_list(value, &o->only))
                return fail(error, bad_number + "comma-separated list of frame numbers");
        } else {
            uint32_t n;
            if (!parse_number(value, &n))
                return fail(error, bad_number + "whole number from 0 to 4294967295");
            if (arg == "--frames") {
                if (n == 0) return fail(error, "option --frames: must be at least 1");
                o->frames = n;
            } else if (arg == "--every") {
                if (n == 0) return fail(error, "option --every: must be at least 1");
                o->every = n;
            } else if (arg == "--threads") {
                if (n < 1 || n > 16) return fail(error, "option --threads: must be from 1 to 16");
                o->threads = n;
            } else if (arg == "--start-tick") {
                o->start_tick = n;
            } else {
                o->tick_step = n;
            }
        }
    }
    if (!o->only.empty() && o->every)
        return fail(error, "options --only and --every exclude each other");
    for (uint32_t k : o->only)
        if (k < 1 || k > o->frames)
            return fail(error, "option --only: frame " + std::to_string(k) + " is not in 1.." +
                                   std::to_string(o->frames));
    if (o->every > o->frames)
        return fail(error, "option --every: " + std::to_string(o->every) + " selects no frame of " +
                               std::to_string(o->frames));
    std::sort(o->only.begin(), o->only.end());
    o->only.erase(std::unique(o->only.begin(), o->only.end()), o->only.end());
    return true;
}

bool capture_writes_frame(const capture_options& o, uint32_t k) {
    if (!o.only.empty()) return std::binary_search(o.only.begin(), o.only.end(), k);
    if (o.every) return k % o.every == 0;
    return k == o.frames;
}

uint32_t capture_tick(const capture_options& o, uint32_t k) {
    return o.start_tick + (k - 1) * o.tick_step;  // unsigned: wraps modulo 2^32
}
