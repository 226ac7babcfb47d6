// Work shared by the bands of one run. Private to the engine.
//
// Every band makes the same drawing calls in the same order, so the n-th call of one band is
// the n-th call of every other. For a call whose preparation does not depend on the band (a
// mesh's transform, screen positions, culling), the first band to reach it sets it up in
// memory of the run, then every band that reaches it claims units of the work until none is
// left, and waits for the units others are still doing. Nobody waits for a band that has not
// arrived: a late band finds the work done.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <marzipan/bands.h>

namespace gfx_band_detail {

struct shared_call {
    std::atomic<uint32_t> state;  // call_free, call_preparing, call_ready or call_unusable
    void* data;                   // the call's shared results, in memory of the run
    // Units of work of up to two phases, split into one share per band: the next unit to claim
    // in each share (counted from the share's first), and how many units are finished.
    alignas(64) std::atomic<uint32_t> next[2][GFX_BANDS_MAX];
    alignas(64) std::atomic<uint32_t> done[2];
};
enum : uint32_t { call_free, call_preparing, call_ready, call_unusable };

// The calling band's next shared call of this run; null outside a run of several bands or
// when the run has made more shared calls than it keeps.
shared_call* next_shared_call();

// The first band to arrive prepares the call (true) and then publishes it; the others wait
// until it is published (false) and find it call_ready or call_unusable.
bool prepare_or_wait(shared_call* call);
void publish(shared_call* call, bool usable);

// Memory of the current run, 64-byte aligned, valid until the run ends; null when it cannot be
// allocated. Safe to call from every band at once.
void* run_allocate(size_t bytes);

// Claims units of `phase` one at a time and runs work(unit) on each; then waits until all
// `units` are finished, by whichever band. Each band starts on its own share of the units, in
// order, and then helps with the others' shares: neighbouring units (a mesh's neighbouring
// vertices, and the faces that use them) stay on one core, whose cache holds them, instead of
// alternating between the cores.
template <class Work>
void share_units(shared_call* call, int phase, uint32_t units, Work&& work);

// Waits until counter reaches at least target (spinning briefly, then sleeping).
void wait_until_reached(std::atomic<uint32_t>& counter, uint32_t target);

// The first row of band k of the current run, k = 0 .. count (band count: GFX_HEIGHT).
int run_first_row(int k);

template <class Work>
void share_units(shared_call* call, int phase, uint32_t units, Work&& work) {
    const gfx_band band = gfx_band_current();
    const uint32_t shares = static_cast<uint32_t>(band.count);
    for (uint32_t k = 0; k < shares; k++) {
        const uint32_t share = (static_cast<uint32_t>(band.index) + k) % shares;
        const uint32_t first = static_cast<uint32_t>(uint64_t{units} * share / shares);
        const uint32_t end = static_cast<uint32_t>(uint64_t{units} * (share + 1) / shares);
        for (;;) {
            const uint32_t claimed =
                call->next[phase][share].fetch_add(1, std::memory_order_relaxed);
            if (claimed >= end - first) break;
            work(first + claimed);
            if (call->done[phase].fetch_add(1, std::memory_order_acq_rel) + 1 == units)
                call->done[phase].notify_all();
        }
    }
    wait_until_reached(call->done[phase], units);
}

}  // namespace gfx_band_detail
