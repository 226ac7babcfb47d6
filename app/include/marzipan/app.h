// SPDX-License-Identifier: Zlib
// app: any effect in a window, recorded to a video file or a picture, with its music, from one
// command line, in step with the clock.
//
// An app describes itself in an app_config and hands it, with its command line, to app_run,
// which parses the options every app shares (--help lists them), opens the window or the
// recording, plays the music, and calls draw once per frame with the frame's moment.
//
// Threads: init and quit run on the thread that called app_run. In an unpaced window (no --fps,
// no --vsync) prepare and draw run on a thread of the app layer's, which draws each frame while
// the calling thread shows the one before; everywhere else they run on the calling thread. Either
// way they are called for one frame at a time, in order, and everything init did is visible to
// them, as everything they did is to quit. The frame buffer handed to draw may differ from frame
// to frame (the unpaced window alternates two), so draw writes the whole frame every time.
#pragma once

#include <cstdint>

#include <marzipan/app_clock.h>
#include <marzipan/gfx.h>

// The moment one frame is drawn for.
struct app_frame {
    uint32_t ticks;  // milliseconds to draw with (wraps at 2^32)
    uint64_t step;   // timeline steps (see app_clock.h): per frame, or floor(60 t) in step
    uint64_t index;  // frames drawn before this one in this run
};

enum app_clock_kind {
    APP_CLOCK_IN_STEP = 0,    // step and ticks from the moment: the default
    APP_CLOCK_PER_FRAME = 1,  // one step per drawn frame in a window; recordings stay in step
};

struct app_config {
    const char* title = nullptr;  // the window's title, and the program's name in messages
    // Draws the whole 640 x 360 frame (GFX_WIDTH x GFX_HEIGHT, row stride GFX_WIDTH) for f.
    void (*draw)(uint32_t* frame, const app_frame* f, void* user) = nullptr;
    void* user = nullptr;         // handed to every function below
    const char* music = nullptr;  // a WAV file played looped with the picture, or null for silence
    // Optional: once before the first frame; false ends with status 1.
    bool (*init)(void* user) = nullptr;
    void (*quit)(void* user) = nullptr;  // optional: once after the last frame
    // Optional: draw runs once per band of rows through a pool of drawing threads (--threads N),
    // inside gfx_bands_draw, so it must keep to the rules of marzipan/bands.h. The pixels are
    // those of one thread.
    bool banded = false;
    // The window's clock; recordings and --png are always in step.
    app_clock_kind clock = APP_CLOCK_IN_STEP;

    // Optional, all zero by default:
    const char* name = nullptr;   // the program's name in messages and --help (null: the title)
    const char* about = nullptr;  // one line for --help: what the app shows
    int windowed_scale = 0;       // the window's default size, 640K x 360K (0: K = 3)
    // Optional: once per frame before draw, outside any band (a banded app advances its state
    // here, where draw only reads it).
    void (*prepare)(const app_frame* f, void* user) = nullptr;
    // The default directory of the app's asset files, relative to the working directory, then
    // to the program's directory and its parent (null: the app has none, and no --assets). A
    // relative `music` is found in it. app_assets_dir() tells init where it is.
    const char* assets = nullptr;
    uint32_t png_ms = 0;      // --png's moment when --at is not given, in milliseconds
    uint32_t png_max_ms = 0;  // --png's latest moment (0: one hour)
    // --png draws the frames of a 60 Hz clock from 0 (ticks 0, 16, 32, ...) before the one asked
    // for: for apps whose draw keeps state from frame to frame, such as a video player.
    bool png_replay = false;
    // The window's way of showing frames when --present is not given: "sdl" (SDL's software
    // renderer with a streaming texture), "accelerated" (SDL's GPU renderer) or "fast" (the
    // frame scaled straight into the window's surface: the least processor time). Null or any
    // other name: "fast".
    const char* present = nullptr;
};

// Runs the app as its command line asks and returns the process's exit status: 0; 1 when init
// fails or an output cannot be written; 2 for a bad command line (one line on stderr, before any
// work); 255 when a window is asked for and no display can be opened.
int app_run(int argc, char** argv, const app_config* config);

// The asset directory app_run found (--assets, or the default looked up), for init and draw;
// null before app_run has found it or for an app without assets.
const char* app_assets_dir();
