#include "pacer.h"

#include <chrono>
#include <thread>

namespace {
constexpr int64_t kNsPerSecond = 1000000000;

// Slot k of the schedule, computed from the anchor each time: k * 10^9 / fps in integers has
// no accumulated rounding (it fits in 64 bits for 9 * 10^9 slots).
int64_t slot_time(const frame_pacer& p, int64_t slot) {
    return p.anchor_ns + slot * kNsPerSecond / p.fps;
}
}  // namespace

void pacer_start(frame_pacer* pacer, int64_t fps, int64_t now_ns) {
    pacer->fps = fps;
    pacer->anchor_ns = now_ns;
    pacer->slot = 0;
    pacer->spin_ns = kPacerSpinNs;
}

void pacer_note_oversleep(frame_pacer* pacer, int64_t oversleep_ns) {
    const int64_t late = oversleep_ns > 0 ? oversleep_ns : 0;
    int64_t need = late > kPacerSpinNs ? kPacerSpinNs : 2 * late + kPacerSpinSlackNs;
    need = need < kPacerMinSpinNs ? kPacerMinSpinNs : need > kPacerSpinNs ? kPacerSpinNs : need;
    pacer->spin_ns =
        need >= pacer->spin_ns ? need : pacer->spin_ns - (pacer->spin_ns - need + 15) / 16;
}

int64_t pacer_next_deadline(frame_pacer* pacer, int64_t now_ns) {
    const int64_t next = slot_time(*pacer, pacer->slot + 1);
    if (now_ns > next) {
        pacer->anchor_ns = now_ns;
        pacer->slot = 0;
        return now_ns;
    }
    pacer->slot++;
    return next;
}

int64_t steady_pacer_clock::now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void steady_pacer_clock::sleep_ns(int64_t ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}
