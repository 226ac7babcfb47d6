// Frame pacing for the optional fixed frame rate: the frame loop waits after each frame until
// the next slot of an absolute schedule (anchor + k / fps seconds), so rounding never adds up
// to drift. A frame that ends after its slot is not made up for: the schedule starts again
// from that moment, and the scenes carry on at the set rate from there.
#pragma once

#include <cstdint>

// Sleeping wakes up late by a varying amount, so the wait sleeps until a margin before the
// deadline and spins on the clock for the rest. The margin follows the lateness of the sleeps:
// twice the last one's and kPacerSpinSlackNs more, taken at once when that is more than the
// margin and approached by a sixteenth a frame when it is less, always within
// [kPacerMinSpinNs, kPacerSpinNs]. A spin costs a core for as long as it lasts.
constexpr int64_t kPacerSpinNs = 1000000;  // the largest margin, and the first
constexpr int64_t kPacerMinSpinNs = 100000;
constexpr int64_t kPacerSpinSlackNs = 50000;

struct frame_pacer {
    int64_t fps = 0;                 // frames per second; 0 leaves the loop unpaced
    int64_t anchor_ns = 0;           // start of the current schedule
    int64_t slot = 0;                // slots since the anchor
    int64_t spin_ns = kPacerSpinNs;  // the margin spun before each deadline
};

// Starts the schedule at now_ns.
void pacer_start(frame_pacer* pacer, int64_t fps, int64_t now_ns);
// The time the next frame may start, given that the frame just finished at now_ns. A late
// frame (now_ns past its slot) re-anchors the schedule at now_ns and returns now_ns: the next
// frame starts at once and the one after a whole period later.
int64_t pacer_next_deadline(frame_pacer* pacer, int64_t now_ns);

// Adapts the spin margin to a sleep that ended oversleep_ns after the time asked for.
void pacer_note_oversleep(frame_pacer* pacer, int64_t oversleep_ns);

// Waits until the next slot. Clock: now_ns() reads a monotonic nanosecond clock and
// sleep_ns(ns) sleeps about that long (the tests pass a simulated clock).
template <class Clock>
void pacer_wait(frame_pacer* pacer, Clock& clock) {
    if (pacer->fps <= 0) return;
    const int64_t deadline = pacer_next_deadline(pacer, clock.now_ns());
    const int64_t before_spin = deadline - pacer->spin_ns;
    if (const int64_t now = clock.now_ns(); now < before_spin) {
        clock.sleep_ns(before_spin - now);
        pacer_note_oversleep(pacer, clock.now_ns() - before_spin);
    }
    while (clock.now_ns() < deadline) {
    }
}

// The process's steady clock and the thread's sleep.
struct steady_pacer_clock {
    int64_t now_ns();
    void sleep_ns(int64_t ns);
};
