// The demo's timeline at any step, for clocks that may show a step twice (a display faster than
// 60 Hz) or skip steps (a slower one, a recording at 30 fps): step s is where frame s + 1 of the
// frame loop draws its scenes, so that at one step per frame the two agree frame for frame.
#pragma once

#include <cstdint>

#include "frame.h"

struct demo_stepper {
    demo_timeline timeline;
    uint64_t advances = 0;      // demo_advance calls made on timeline
    demo_frame_info info = {};  // where step advances - 1 draws; valid once advances > 0
};

// Where step `step` draws its scenes: the timeline and the scroll position advanced to it. A step
// before the last one asked for starts the timeline and the scroll position again from the
// beginning, so the answer never depends on the steps asked for before.
demo_frame_info demo_step_to(demo_stepper* stepper, uint64_t step);
