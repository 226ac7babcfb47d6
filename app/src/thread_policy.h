// thread_policy: how many drawing threads a frame drawn at a steady pace should use. Extra
// threads cost processor time (waking, splitting, each band culling every face) that only pays
// when one thread would miss the frame's deadline; so the policy draws on one thread until the
// drawing takes a large part of the budget in several recent frames, and goes back to one
// thread only when nearly all of the last second's frames would have fitted on one
// comfortably. A frame slowed now and then (the thread preempted by another program) changes
// nothing.
//
// Pure and free of clocks: the caller measures each frame's drawing and asks for the next.
#pragma once

#include <cstdint>

struct thread_policy {
    int threads = 2;        // bands when the pool draws (2 or more)
    int64_t budget_ns = 0;  // the time one frame's drawing may take (the frame period)
    double rise = 0.5;      // the pool draws once one thread takes over this part of the budget
    int rise_frames = 3;    // ... in this many of the last 8 frames
    double fall = 0.25;     // one thread again when it would take under this part of it
    int fall_frames = 56;   // ... in this many of the last 64 pooled frames
    int bands = 1;          // bands of the next frame: 1 or threads
    uint64_t history = 0;   // bit k: frame k frames ago was slow (one thread) or fitted (pool)
    int seen = 0;           // frames in history since the last change, up to 64
};

// A policy for a pool of `threads` bands and a drawing budget of budget_ns per frame, starting
// on one thread.
thread_policy thread_policy_start(int threads, int64_t budget_ns);

// Records that the frame just drawn took draw_ns (wall time) with policy->bands bands and
// returns the bands for the next frame. A pooled frame's one-thread time is taken as draw_ns
// times the bands, which it never falls below for a split of the same work, so the policy leaves
// the pool only when one thread would surely fit.
int thread_policy_next(thread_policy* policy, int64_t draw_ns);
