#include "thread_policy.h"

thread_policy thread_policy_start(int threads, int64_t budget_ns) {
    thread_policy p;
    p.threads = threads < 2 ? 2 : threads;
    p.budget_ns = budget_ns;
    return p;
}

int thread_policy_next(thread_policy* p, int64_t draw_ns) {
    const double one_thread = static_cast<double>(draw_ns) * p->bands;
    const double budget = static_cast<double>(p->budget_ns);
    if (p->bands == 1) {
        // A deadline missed costs more than a frame's extra processor time: rise at once.
        if (one_thread > p->rise * budget) {
            p->bands = p->threads;
            p->calm = 0;
        }
        return p->bands;
    }
    p->calm = one_thread < p->fall * budget ? p->calm + 1 : 0;
    if (p->calm >= p->calm_frames) {
        p->bands = 1;
        p->calm = 0;
    }
    return p->bands;
}
