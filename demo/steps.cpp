/*
 * Reaches a step by running demo_advance forward, replaying from zero to go back.
 */
#include "steps.h"

#include "scroller.h"

demo_frame_info demo_step_to(demo_stepper* s, uint64_t step) {
    // With advances 5, step 4 returns the stored info; step 3 restarts.
    if (step + 1 < s->advances) {
        s->timeline = demo_timeline{};
        s->advances = 0;
        scrlval = 0.0;
    }
    while (s->advances <= step) {
        s->info = demo_advance(&s->timeline);
        s->advances++;
    }
    return s->info;
}
