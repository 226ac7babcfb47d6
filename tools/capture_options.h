// Command line of `capture`: which frames to run, which to write, and where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct capture_options {
    uint32_t frames = 1;         // frames to run, counted from 1
    uint32_t start_tick = 0;     // tick count of frame 1
    uint32_t tick_step = 16;     // added per frame; the 32-bit count wraps like SDL_GetTicks
    std::vector<uint32_t> only;  // frames to write, ascending, no repeats; empty: see `every`
    uint32_t every = 0;          // write every K-th frame; 0 with `only` empty: the last frame
    std::string out_dir = ".";
    bool raw = false;  // also write the frame's pixels as little-endian uint32
    uint32_t threads = 2;  // drawing threads, one band of rows each (1: one thread)
    bool help = false;
};

// Parses argv[1..argc-1]. On a bad command line returns false with a one-line reason in *error.
bool parse_capture_options(int argc, const char* const* argv, capture_options* options,
                           std::string* error);
// Whether frame k (1-based) is one of those to write.
bool capture_writes_frame(const capture_options& options, uint32_t k);
// The tick count frame k is drawn with: start + (k - 1) * step, modulo 2^32.
uint32_t capture_tick(const capture_options& options, uint32_t k);

extern const char* const kCaptureUsage;
