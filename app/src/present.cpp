#include "present.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "frame_scale.h"
#include <marzipan/gfx.h>

struct present {
    SDL_Window* window = nullptr;
    present_mode mode = present_mode::sdl;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> staging;  // fast mode, surfaces of other formats than 32-bit RGB
};

namespace {
// The renderer's picture: a logical size of 640x360, scaled by whole factors, as SDL centres it.
bool make_renderer(present* p, Uint32 flags) {
    p->renderer = SDL_CreateRenderer(p->window, -1, flags);
    if (!p->renderer) return false;
    SDL_RenderSetLogicalSize(p->renderer, GFX_WIDTH, GFX_HEIGHT);
    SDL_RenderSetIntegerScale(p->renderer, SDL_TRUE);
    p->texture = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_RGBA8888,
                                   SDL_TEXTUREACCESS_STREAMING, GFX_WIDTH, GFX_HEIGHT);
    return true;
}

struct placement {
    int scale, left, top;
};

// Where SDL's integer scaling puts the picture in a w x h window.
placement place(int w, int h) {
    const int scale = std::max(1, std::min(w / GFX_WIDTH, h / GFX_HEIGHT));
    return {scale, (w - GFX_WIDTH * scale) / 2, (h - GFX_HEIGHT * scale) / 2};
}

// Black over whatever of the surface the picture leaves uncovered.
void clear_border(SDL_Surface* s, const placement& at) {
    const int pw = GFX_WIDTH * at.scale, ph = GFX_HEIGHT * at.scale;
    if (at.left <= 0 && at.top <= 0) return;
    const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    const int top = std::max(at.top, 0), bottom = std::min(at.top + ph, s->h);
    const SDL_Rect rects[] = {{0, 0, s->w, top},
                              {0, bottom, s->w, s->h - bottom},
                              {0, top, std::max(at.left, 0), bottom - top},
                              {at.left + pw, top, s->w - (at.left + pw), bottom - top}};
    for (const SDL_Rect& r : rects)
        if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
}

void present_surface(present* p, const uint32_t* frame) {
    SDL_Surface* s = SDL_GetWindowSurface(p->window);
    if (!s || s->w <= 0 || s->h <= 0) return;
    const placement at = place(s->w, s->h);
    const frame_scale_part part = {-at.left, -at.top, s->w - at.left, s->h - at.top};
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const Uint32 format = s->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        const uint32_t fill = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        frame_scale_xrgb(frame, at.scale, part, static_cast<uint8_t*>(s->pixels), s->pitch, fill,
                         frame_scale_stores::streaming);
    } else {
        // Rare visuals (16-bit, BGR): scaled as 32-bit RGB, then converted by SDL.
        p->staging.resize(static_cast<size_t>(s->w) * s->h);
        frame_scale_xrgb(frame, at.scale, part, reinterpret_cast<uint8_t*>(p->staging.data()),
                         static_cast<ptrdiff_t>(s->w) * 4);
        SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_RGB888, p->staging.data(), s->w * 4, format,
                          s->pixels, s->pitch);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    clear_border(s, at);
    SDL_UpdateWindowSurface(p->window);
}
}  // namespace

void present_prepare(present_mode) {
    // Every mode: the accelerated renderer never uses the window's framebuffer, and its
    // fallback, SDL's software renderer, then gets the cheap one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

present* present_create(SDL_Window* window, present_mode mode, bool vsync) {
    present* p = new present;
    p->window = window;
    p->mode = mode;
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    bool surface_needed = true;
    switch (mode) {
        case present_mode::sdl:
            make_renderer(p, SDL_RENDERER_SOFTWARE | sync);
            break;
        case present_mode::fast:
            break;
        case present_mode::accelerated:
            // The renderer draws through GL or another API, not the window's surface, which
            // must then stay untouched. Without such a renderer, SDL's software one serves.
            surface_needed = !make_renderer(p, SDL_RENDERER_ACCELERATED | sync);
            if (surface_needed) {
                p->mode = present_mode::sdl;
                make_renderer(p, SDL_RENDERER_SOFTWARE | sync);
            }
            break;
    }
    if (surface_needed && !SDL_GetWindowSurface(window)) {
        present_destroy(p);
        return nullptr;
    }
    return p;
}

void present_frame(present* p, const uint32_t* frame) {
    if (p->mode == present_mode::fast) return present_surface(p, frame);
    SDL_RenderClear(p->renderer);
    SDL_UpdateTexture(p->texture, nullptr, frame, GFX_WIDTH * 4);
    SDL_RenderCopy(p->renderer, p->texture, nullptr, nullptr);
    SDL_RenderPresent(p->renderer);
}

void present_destroy(present* p) {
    delete p;
}
