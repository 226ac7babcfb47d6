// frame_drawer: a thread of the app layer's that draws a session's frames, one at a time, so that
// the thread that started it can show the frame before meanwhile. The drawing thread makes the
// session's pool (bound to CPUs: it draws band 0, the pool's workers the others) and owns
// s->frame and s->pool while it runs; the caller touches neither until frame_drawer_stop.
#pragma once

#include <cstdint>

#include "app_session.h"

struct frame_drawer;

// Starts the drawing thread for `s`, with a second frame buffer beside s->frame, or returns null
// (nothing started) when the thread or the buffer cannot be had. Call it after init and after
// anything that starts threads of its own (the pool's binding follows the thread's CPUs).
frame_drawer* frame_drawer_start(app_session* s);

// The frame buffer that frame `index` is drawn into: the two alternate.
uint32_t* frame_drawer_buffer(const frame_drawer* d, uint64_t index);

// Has the thread draw frame `index` for `moment` (session_draw into
// frame_drawer_buffer(d, index)) and returns at once. One frame at a time: each begin is
// followed by frame_drawer_finish before the next.
void frame_drawer_begin(frame_drawer* d, app_moment moment, uint64_t index);

// Waits until the frame begun last is drawn; what its drawing threw is thrown here.
void frame_drawer_finish(frame_drawer* d);

// Ends and joins the thread (after the frame in progress, if any, is drawn) and frees the second
// buffer; s->frame is the main buffer again. The pool stays in the session for session_close.
// Null is ignored.
void frame_drawer_stop(frame_drawer* d);
