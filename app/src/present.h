// present: shows a 640x360 frame in a window at the largest whole scale that fits (at least 1),
// centred, with black around it: the picture SDL's renderer gives with a logical size of
// 640x360 and integer scaling. Every mode shows the same pixels.
#pragma once

#include <cstdint>

#include "present_mode.h"

struct SDL_Window;
struct present;  // what one window shows its frames with (opaque)

// Sets the SDL hints the mode relies on; call it before the window is created. The window's
// framebuffer is SDL's own, not a texture composited through GL (SDL's default, which costs a
// software GL driver several times the drawing). An environment variable of the same name still
// wins, so SDL_FRAMEBUFFER_ACCELERATION=1 brings SDL's default back.
void present_prepare(present_mode mode);

// Makes the renderer and texture (sdl, accelerated) or takes the window's surface (fast) for
// `window`. vsync asks the renderer to wait for the display (the fast mode has none to ask: its
// caller paces itself). Null when the window's surface cannot be had: SDL_GetError says why.
present* present_create(SDL_Window* window, present_mode mode, bool vsync);

// Shows `frame` (GFX_WIDTH x GFX_HEIGHT 0xRRGGBBAA pixels, row stride GFX_WIDTH). The sdl and
// accelerated modes upload it into the streaming texture, copy it and present; fast scales it
// into the window's surface and updates the window. After the window changes size, the next
// frame follows the new size.
void present_frame(present* p, const uint32_t* frame);

// Frees what present_create made of its own; the renderer and texture go with the window
// (SDL_DestroyWindow or SDL_Quit), before or after. Null is ignored.
void present_destroy(present* p);
