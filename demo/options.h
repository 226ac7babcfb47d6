// The demo's command line: how the viewer wants the window, the pace and the sound. With no
// options the demo runs windowed at 1920x1080, unpaced, with music.
#pragma once

#include <string>

#include "present_mode.h"

struct demo_options {
    bool fullscreen = false;  // start in desktop fullscreen
    int windowed_scale = 3;   // the window is 640K x 360K pixels
    int fps = 0;              // frames per second; 0: as fast as drawing allows
    bool vsync = false;       // wait for the display's vertical sync
    bool mute = false;        // open no audio device
    // Drawing threads, each drawing a band of rows (1: one thread); 0, when not given: 2, but
    // at a steady pace one unless one would miss the frame.
    int threads = 0;
    present_mode present = present_mode::sdl;  // how the window shows each frame
};

enum class demo_command { run, help, usage_error };

// Reads argv[1..argc-1] into *options. On usage_error, *error is one line naming the option
// at fault; on help the caller prints demo_usage(). Nothing else is touched.
demo_command parse_demo_options(int argc, const char* const* argv, demo_options* options,
                                std::string* error);
// The --help text, one option a line.
std::string demo_usage();
