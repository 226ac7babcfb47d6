// SPDX-License-Identifier: Zlib
// app: any effect in a window, recorded to a video file or a picture, with its music, from one
// command line, in step with the clock.
//
// An app describes itself in an app_config and hands it, with its command line, to app_run,
// which parses the options every app shares (--help lists them), opens the window or the
// recording, plays the music, and calls draw once per frame with the frame's moment.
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
    const char* title;  // the window's title, and the program's name in messages
    // Draws the whole 640 x 360 frame (GFX_WIDTH x GFX_HEIGHT, row stride GFX_WIDTH) for f.
    void (*draw)(uint32_t* frame, const app_frame* f, void* user);
    void* user;                // handed to every function below
    const char* music;         // a WAV file played looped with the picture, or null for silence
    bool (*init)(void* user);  // optional: once before the first frame; false ends with status 1
    void (*quit)(void* user);  // optional: once after the last frame
    // Optional: draw runs once per band of rows through a pool of drawing threads (--threads N),
    // inside gfx_bands_draw, so it must keep to the rules of marzipan/bands.h. The pixels are
    // those of one thread.
    bool banded;
    app_clock_kind clock;  // the window's clock; recordings and --png are always in step
};

// Runs the app as its command line asks and returns the process's exit status: 0; 1 when init
// fails or an output cannot be written; 2 for a bad command line (one line on stderr, before any
// work); 255 when a window is asked for and no display can be opened.
int app_run(int argc, char** argv, const app_config* config);
