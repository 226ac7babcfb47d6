// thread_policy: how many drawing threads a frame drawn at a steady pace should use. Extra
// threads cost processor time (waking, splitting, each band culling every face) that only pays
// when one thread would miss the frame's deadline; so the policy draws on one thread until the
// drawing takes a large part of the budget, and goes back to one thread only after a run of
// frames that one thread would draw comfortably.
//
// Pure and free of clocks: the caller measures each frame's drawing and asks for the next.
#pragma once

#include <cstdint>

struct thread_policy {
    int threads = 2;        // bands when the pool draws (2 or more)
    int64_t budget_ns = 0;  // the time one frame's drawing may take (the frame period)
    double rise = 0.5;      // the pool draws once one thread would take this part of it
    double fall = 0.25;     // one thread again below this part of it ...
    int calm_frames = 60;   // ... for this many frames in a row
    int bands = 1;          // bands of the next frame: 1 or threads
    int calm = 0;           // frames in a row below the fall level while pooled
};

// A policy for a pool of `threads` bands and a drawing budget of budget_ns per frame, starting
// on one thread.
thread_policy thread_policy_start(int threads, int64_t budget_ns);

// Records that the frame just drawn took draw_ns (wall time) with policy->bands bands and
// returns the bands for the next frame. A pooled frame's one-thread time is taken as draw_ns
// times the bands, which it never exceeds for a split of the same work, so the policy leaves
// the pool only when one thread would surely fit.
int thread_policy_next(thread_policy* policy, int64_t draw_ns);
