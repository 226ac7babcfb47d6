// One run of an app: its config and options, its pool of drawing threads and its frame buffer,
// and the one place where the app's draw is called.
#pragma once

#include <cstdint>
#include <string>

#include "app_options.h"
#include <marzipan/app.h>
#include <marzipan/bands.h>

struct app_session {
    const app_config* config = nullptr;
    app_options options;
    gfx_bands* pool = nullptr;  // banded apps with --threads above 1
    uint32_t* frame = nullptr;  // GFX_BUFFER_PIXELS: a draw may write below the 360 rows
};

// Makes the frame buffer; the pool is made by session_make_pool.
void session_open(app_session* s, const app_config* config, const app_options& options);
// Makes the pool of a banded app, bound to CPUs when asked (a window's pool sits idle while
// each picture is shown). Call it after anything that starts threads of its own.
void session_make_pool(app_session* s, bool bind);
// The app's init: true when it has none or it succeeds.
bool session_init(app_session* s);
// Draws the frame for `moment` into s->frame: prepare, then draw (once per band when banded).
void session_draw(app_session* s, app_moment moment, uint64_t index);
// The app's quit, and the pool released.
void session_close(app_session* s);

// Sets the directory app_assets_dir() reports, for programs that run a session themselves.
void session_set_assets_dir(const std::string& dir);

// The music file of the app (resolved against its asset directory), or null.
const char* session_music(const app_session* s);
