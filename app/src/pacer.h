// Frame pacing for the optional fixed frame rate: the frame loop waits after each frame until
// the next slot of an absolute schedule (anchor + k / fps seconds), so rounding never adds up
// to drift. A frame that ends after its slot is not made up for: the schedule starts again
// from that moment, and the scenes carry on at the set rate from there.
#pragma once

#include <cstdint>

struct frame_pacer {
    int64_t fps = 0;        // frames per second; 0 leaves the loop unpaced
    int64_t anchor_ns = 0;  // start of the current schedule
    int64_t slot = 0;       // slots since the anchor
};

// Starts the schedule at now_ns.
void pacer_start(frame_pacer* pacer, int64_t fps, int64_t now_ns);
// The time the next frame may start, given that the frame just finished at now_ns. A late
// frame (now_ns past its slot) re-anchors the schedule at now_ns and returns now_ns: the next
// frame starts at once and the one after a whole period later.
int64_t pacer_next_deadline(frame_pacer* pacer, int64_t now_ns);

// Sleeping wakes up to a few hundred microseconds late, so the wait sleeps until this long
// before the deadline and spins on the clock for the rest.
constexpr int64_t kPacerSpinNs = 1000000;

// Waits until the next slot. Clock: now_ns() reads a monotonic nanosecond clock and
// sleep_ns(ns) sleeps about that long (the tests pass a simulated clock).
template <class Clock>
void pacer_wait(frame_pacer* pacer, Clock& clock) {
    if (pacer->fps <= 0) return;
    const int64_t deadline = pacer_next_deadline(pacer, clock.now_ns());
    const int64_t before_spin = deadline - kPacerSpinNs;
    if (const int64_t now = clock.now_ns(); now < before_spin) clock.sleep_ns(before_spin - now);
    while (clock.now_ns() < deadline) {
    }
}

// The process's steady clock and the thread's sleep.
struct steady_pacer_clock {
    int64_t now_ns();
    void sleep_ns(int64_t ns);
};
