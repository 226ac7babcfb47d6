// Command line of `capture`: what to record (frame files, a video file or raw frames on standard
// output), which frames and ticks, and where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class capture_mode {
    files,  // chosen frames as PNG (and raw) files
    video,  // one video file with the music
    pipe,   // every frame as packed RGB24 on standard output
};

struct capture_options {
    capture_mode mode = capture_mode::files;
    uint32_t frames = 1;         // frames to run, counted from 1; 0: one loop of the music
    uint32_t start_tick = 0;     // tick count of frame 1
    uint32_t tick_step = 16;     // added per frame; the 32-bit count wraps like SDL_GetTicks
    uint32_t fps = 0;            // frames per second; 0: the tick_step timeline
    std::vector<uint32_t> only;  // frames to write, ascending, no repeats; empty: see `every`
    uint32_t every = 0;          // write every K-th frame; 0 with `only` empty: the last frame
    std::string out_dir = ".";
    bool raw = false;               // also write the frame's pixels as little-endian uint32
    std::string video;              // the video file (mode video)
    bool lossless = false;          // FFV1 RGB and PCM sound in Matroska
    bool audio = true;              // the music in the video
    int scale = 3;                  // whole-pixel enlargement for video and pipe
    std::string assets = "assets";  // directory of the demo's asset files
    bool assets_given = false;      // named on the command line, so it must exist
    uint32_t threads = 2;           // drawing threads, one band of rows each (1: one thread)
    bool help = false;
};

// Default frame rate of video and pipe recordings.
constexpr uint32_t kCaptureDefaultFps = 60;
// Length of a recording without music to take its length from.
constexpr uint32_t kCaptureDefaultSeconds = 60;

// Parses argv[1..argc-1]. On a bad command line returns false with a one-line reason in *error.
bool parse_capture_options(int argc, const char* const* argv, capture_options* options,
                           std::string* error);
// Whether frame k (1-based) is one of those to write.
bool capture_writes_frame(const capture_options& options, uint32_t k);
// The tick count frame k is drawn with, modulo 2^32: start + floor((k - 1) * 1000 / fps) with a
// frame rate, start + (k - 1) * step without.
uint32_t capture_tick(const capture_options& options, uint32_t k);
// Frames in one loop of music_frames samples at sample_rate Hz, at fps frames per second,
// rounded to the nearest frame (at least 1); without music (music_frames 0) 60 seconds.
uint32_t capture_loop_frames(uint32_t fps, uint64_t music_frames, uint32_t sample_rate);

extern const char* const kCaptureUsage;
