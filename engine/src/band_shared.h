// Work shared by the bands of one run. Private to the engine.
//
// Every band makes the same drawing calls in the same order, so the n-th call of one band is
// the n-th call of every other. For a call whose preparation does not depend on the band (a
// mesh's transform and screen positions), the first band to reach it sets it up in memory of
// the run, then every band that reaches it claims units of the work until none is left, and
// waits for the units others are still doing. Nobody waits for a band that has not
// arrived: a late band finds the work done.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <marzipan/bands.h>

namespace gfx_band_detail {

// The counters of one share of a call's units: the next unit to claim (counted from the share's
// first) and how many of the share's units are finished. Each share has a cache
// line of its own, so that a band working through its own share does not contend with the
// others for the line.
struct alignas(64) share_counters {
    std::atomic<uint32_t> next;
    std::atomic<uint32_t> done;
};

struct shared_call {
    std::atomic<uint32_t> state;  // call_free, call_preparing, call_ready or call_unusable
    void* data;                   // the call's shared results, in memory of the run
    // Units of work, split into one share per band.
    share_counters shares[GFX_BANDS_MAX];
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

// Claims units one at a time and runs work(unit) on each, until none is left to claim, then
// waits until every unit is finished, by whichever band. Each band starts on its own share of
// the units, in order, and then helps with the others' shares: neighbouring units (a mesh's
// neighbouring vertices) stay on one core, whose cache holds them, instead of alternating
// between the cores.
template <class Work>
void share_units(shared_call* call, uint32_t units, Work&& work);

// Waits until counter reaches at least target (spinning briefly, then sleeping).
void wait_until_reached(std::atomic<uint32_t>& counter, uint32_t target);

// The first unit of share `share` of `shares` (share `shares`: the end of the units).
inline uint32_t share_start(uint32_t units, uint32_t share, uint32_t shares) {
    return static_cast<uint32_t>(uint64_t{units} * share / shares);
}

inline uint32_t share_size(uint32_t units, uint32_t share, uint32_t shares) {
    return share_start(units, share + 1, shares) - share_start(units, share, shares);
}

template <class Work>
void share_units(shared_call* call, uint32_t units, Work&& work) {
    const gfx_band band = gfx_band_current();
    const uint32_t shares = static_cast<uint32_t>(band.count);
    for (uint32_t k = 0; k < shares; k++) {
        const uint32_t share = (static_cast<uint32_t>(band.index) + k) % shares;
        const uint32_t first = share_start(units, share, shares);
        const uint32_t size = share_size(units, share, shares);
        share_counters& c = call->shares[share];
        for (;;) {
            const uint32_t claimed = c.next.fetch_add(1, std::memory_order_relaxed);
            if (claimed >= size) break;
            work(first + claimed);
            if (c.done.fetch_add(1, std::memory_order_acq_rel) + 1 == size) c.done.notify_all();
        }
    }
    for (uint32_t share = 0; share < shares; share++)
        wait_until_reached(call->shares[share].done, share_size(units, share, shares));
}

}  // namespace gfx_band_detail
