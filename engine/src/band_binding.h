// Binding a pool's threads to CPUs of their own (Linux). Private to the engine.
//
// Some virtual machines' schedulers pack a waking thread onto a CPU that is already busy rather
// than wake an idle one. A pool drawn at a steady pace then finds, in one frame of ten or so, its
// worker and the calling thread on one CPU, taking turns for the whole frame. Bound threads
// cannot be packed together.
#pragma once

#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define GFX_BANDS_BINDING 1
#include <pthread.h>
#include <sched.h>
#else
#define GFX_BANDS_BINDING 0
#endif

namespace gfx_band_detail {

// The calling thread as it was before it was bound, so that it can be given back its CPUs.
struct caller_binding {
    bool bound = false;
#if GFX_BANDS_BINDING
    pthread_t thread{};
    cpu_set_t cpus{};
#endif
};

// Binds the calling thread to the CPU it is on and each of `workers` to another CPU that the
// calling thread may use, each a different one. False, with nothing changed, when there are
// fewer such CPUs than threads or a binding fails.
bool bind_threads(std::thread* workers, int worker_count, caller_binding* saved);

// Gives the calling thread back the CPUs it had before bind_threads, if it is the thread that
// was bound; another thread cannot, as the bound one may have ended.
void release_caller(caller_binding* saved);

}  // namespace gfx_band_detail
