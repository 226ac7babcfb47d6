/*
 * After each drawn frame this decides whether the next one uses one band or the whole pool, from a
 * bit history of recent frames that is cleared at every switch.
 */
#include "thread_policy.h"

#include <bit>

namespace {
constexpr uint64_t kLast8 = 0xFF;
}  // namespace

thread_policy thread_policy_start(int threads, int64_t budget_ns) {
    thread_policy p;
    p.threads = threads < 2 ? 2 : threads;
    p.budget_ns = budget_ns;
    return p;
}

int thread_policy_next(thread_policy* p, int64_t draw_ns) {
    // With a 16 ms budget and fall 0.25, a 5 ms frame on two bands counts as 10 ms, above the 4 ms
    // limit, so it is not marked.
    const double one_thread = static_cast<double>(draw_ns) * p->bands;
    const double budget = static_cast<double>(p->budget_ns);
    // On one thread the history marks slow frames, on the pool frames that would fit on one.
    const bool mark = p->bands == 1 ? one_thread > p->rise * budget : one_thread < p->fall * budget;
    p->history = p->history << 1 | (mark ? 1 : 0);
    if (p->seen < 64) p->seen++;
    const bool change = p->bands == 1
                            ? std::popcount(p->history & kLast8) >= p->rise_frames
                            : p->seen >= 64 && std::popcount(p->history) >= p->fall_frames;
    if (change) {
        p->bands = p->bands == 1 ? p->threads : 1;
        // A bit means slow on one side and fitting on the other, so none may outlive a switch.
        p->history = 0;
        p->seen = 0;
    }
    return p->bands;
}
