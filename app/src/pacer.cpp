#include "pacer.h"

#include <chrono>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>

#include <cerrno>
#include <ctime>
#endif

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

void steady_pacer_clock::sleep_until_ns(int64_t t) {
#if defined(__linux__)
    if (!slack_set) {
        prctl(PR_SET_TIMERSLACK, 10000UL, 0UL, 0UL, 0UL);
        slack_set = true;
    }
    // steady_clock reads CLOCK_MONOTONIC here: sleep to the slot itself, not for a duration
    // measured a moment before it.
    const timespec at = {static_cast<time_t>(t / kNsPerSecond),
                         static_cast<long>(t % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
#endif
}
