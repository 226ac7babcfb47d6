// The command line every app shares: the window's options, one headless frame (--png), and
// recordings (--video, --pipe), parsed from one table.
#pragma once

#include <cstdint>
#include <string>

#include "present_mode.h"

struct app_config;

enum class app_mode { window, png, video, pipe };

struct app_options {
    app_mode mode = app_mode::window;
    // window
    bool fullscreen = false;
    int windowed_scale = 3;  // a window of 640K x 360K pixels
    int fps = 0;             // window: frames per second to pace to (0: unpaced); recordings: rate
    bool vsync = false;
    bool mute = false;
    bool in_step = false;  // the window's scenes follow the clock, whatever the app's default
    int threads = 2;       // drawing threads of a banded app
    // --threads was given: a paced window then draws every frame on that many threads; without
    // it, on one unless one alone would miss the frame.
    bool threads_given = false;
    present_mode present = present_mode::fast;  // how the window shows each frame
    // --png
    std::string png;
    uint64_t at_ms = 0;  // the moment of the frame, whole milliseconds
    // recordings
    std::string video;
    bool lossless = false;
    bool audio = true;
    int scale = 3;
    uint32_t frames = 0;  // 0: one loop of the music (60 seconds without one)
    uint64_t from_ms = 0;
    bool from_given = false;
    // every mode
    std::string assets;  // --assets DIR; empty: the app's default, looked up
};

enum class app_command { run, help, usage_error };

// Reads argv[1..argc-1] into *options for the app `config` (its defaults and which options it
// takes). On usage_error *error is one line naming the option at fault and *options is untouched.
app_command app_parse_options(int argc, const char* const* argv, const app_config* config,
                              app_options* options, std::string* error);
// The --help text: "usage: NAME [OPTIONS]", the app's line, every option, the keys.
std::string app_usage(const app_config* config);
// The program's name in messages: the config's name, or its title.
const char* app_name(const app_config* config);

// Default frame rate of recordings, and their length without music to measure.
constexpr uint32_t kAppRecordFps = 60;
constexpr uint32_t kAppDefaultSeconds = 60;
