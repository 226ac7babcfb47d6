// Frame pacing for the optional fixed frame rate: the frame loop sleeps after each frame until
// the next slot of an absolute schedule (anchor + k / fps seconds), so neither rounding nor a
// sleep that wakes late adds up to drift. A frame that ends after its slot is not made up for:
// the schedule starts again from that moment, and the scenes carry on at the set rate from
// there.
//
// The wait sleeps right up to the slot and never spins: a sleep wakes some tens of
// microseconds late, which moves a frame of a window without vertical sync by less than a
// hundredth of its period, while spinning that margin away would cost a core for as long.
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

// Waits until the next slot. Clock: now_ns() reads a monotonic nanosecond clock and
// sleep_until_ns(t) sleeps until about that time on it (the tests pass a simulated clock).
template <class Clock>
void pacer_wait(frame_pacer* pacer, Clock& clock) {
    if (pacer->fps <= 0) return;
    const int64_t now = clock.now_ns();
    const int64_t deadline = pacer_next_deadline(pacer, now);
    if (now < deadline) clock.sleep_until_ns(deadline);
}

// The process's steady clock and the thread's sleep. The first sleep narrows the thread's
// timer slack, the lateness the kernel may add to coalesce wake-ups, to 10 us.
struct steady_pacer_clock {
    bool slack_set = false;
    int64_t now_ns();
    void sleep_until_ns(int64_t t);
};
