/*
 * Holds one run's state and makes the calls into the app. session_open comes first, then
 * session_init and session_make_pool; session_draw can then fill the frame buffer until
 * session_close ends the run. The buffer and the music path are static, so sessions open at the
 * same time would share them.
 */
#include "app_session.h"

#include <string>

namespace {
uint32_t frame_buffer[GFX_BUFFER_PIXELS];
std::string music_path;
}  // namespace

void session_open(app_session* s, const app_config* config, const app_options& options) {
    s->config = config;
    s->options = options;
    s->frame = frame_buffer;
    music_path.clear();
    if (config->music) {
        const char* dir = app_assets_dir();
        music_path = (dir && config->music[0] != '/') ? std::string(dir) + "/" + config->music
                                                      : std::string(config->music);
    }
}

void session_make_pool(app_session* s, bool bind) {
    // A second call keeps the pool there is. With one thread a banded app has none, and
    // session_draw passes null.
    if (!s->config->banded || s->options.threads <= 1 || s->pool) return;
    s->pool = gfx_bands_create(s->options.threads);
    if (bind) gfx_bands_bind_threads(s->pool);
}

bool session_init(app_session* s) {
    return !s->config->init || s->config->init(s->config->user);
}

void session_draw(app_session* s, app_moment moment, uint64_t index) {
    const app_config* c = s->config;
    const app_frame f{moment.ticks, moment.step, index};
    if (c->prepare) c->prepare(&f, c->user);
    if (!c->banded) {
        c->draw(s->frame, &f, c->user);
        return;
    }
    gfx_bands_draw(s->pool, [&](const gfx_band&) { c->draw(s->frame, &f, c->user); });
}

void session_close(app_session* s) {
    if (s->config->quit) s->config->quit(s->config->user);
    gfx_bands_destroy(s->pool);
    s->pool = nullptr;
}

const char* session_music(const app_session*) {
    return music_path.empty() ? nullptr : music_path.c_str();
}
