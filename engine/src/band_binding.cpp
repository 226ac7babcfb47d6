/*
 * Pins the calling thread and a pool's workers to distinct CPUs through pthread affinity, and
 * later widens the caller's mask again. The caller_binding record links the two calls: it is
 * filled only once every pin has succeeded, so a release after a failed bind does nothing. Without
 * GFX_BANDS_BINDING, binding reports false and releasing is empty.
 */
#include "band_binding.h"

namespace gfx_band_detail {

#if GFX_BANDS_BINDING

namespace {

bool bind(pthread_t thread, int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return pthread_setaffinity_np(thread, sizeof one, &one) == 0;
}

}  // namespace

bool bind_threads(std::thread* workers, int worker_count, caller_binding* saved) {
    // A second call must not save again: the caller's mask is by then the single CPU it was pinned
    // to.
    if (saved->bound) return true;
    const pthread_t self = pthread_self();
    cpu_set_t allowed;
    if (pthread_getaffinity_np(self, sizeof allowed, &allowed) != 0) return false;
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed)) return false;
    if (CPU_COUNT(&allowed) < worker_count + 1) return false;

    // Workers take the allowed CPUs after the caller's, in turn, wrapping round.
    int cpus[CPU_SETSIZE];
    int found = 0;
    // Stopping below CPU_SETSIZE steps keeps `here` itself out. With CPUs 0 to 3 allowed, here = 2
    // and three workers, the picks are 3, 0, 1.
    for (int step = 1; step < CPU_SETSIZE && found < worker_count; step++) {
        const int cpu = (here + step) % CPU_SETSIZE;
        if (CPU_ISSET(cpu, &allowed)) cpus[found++] = cpu;
    }
    bool ok = found == worker_count && bind(self, here);
    // The first failed pin ends the loop through `ok`.
    for (int k = 0; ok && k < worker_count; k++) ok = bind(workers[k].native_handle(), cpus[k]);
    if (!ok) {  // every thread back to the calling thread's CPUs
        pthread_setaffinity_np(self, sizeof allowed, &allowed);
        for (int k = 0; k < worker_count; k++)
            pthread_setaffinity_np(workers[k].native_handle(), sizeof allowed, &allowed);
        return false;
    }
    saved->bound = true;
    saved->thread = self;
    saved->cpus = allowed;
    return true;
}

void release_caller(caller_binding* saved) {
    if (!saved->bound || !pthread_equal(saved->thread, pthread_self())) return;
    pthread_setaffinity_np(saved->thread, sizeof saved->cpus, &saved->cpus);
    saved->bound = false;
}

#else

bool bind_threads(std::thread*, int, caller_binding*) {
    return false;
}

void release_caller(caller_binding*) {}

#endif

}  // namespace gfx_band_detail
