// The band pool: persistent threads that each draw one band of a frame, and the adaptive split.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

#include "band_binding.h"
#include "band_rows.h"
#include "band_shared.h"
#include <marzipan/bands.h>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define GFX_BANDS_THREADS 0
#else
#define GFX_BANDS_THREADS 1
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace gfx_band_detail {
thread_local constinit thread_band current = {{0, 1, 0, GFX_HEIGHT}, nullptr};
}

using gfx_band_detail::current;

namespace {

constexpr gfx_band kWholeFrame = {0, 1, 0, GFX_HEIGHT};

}  // namespace

#if GFX_BANDS_THREADS
namespace {

// Adaptive split: each boundary moves a share of the way toward where the last run's times say
// the work divides evenly, at most kMaxMove rows per frame, so that one frame disturbed by
// another program moves it little. No band becomes thinner than kMinRows.
constexpr double kGain = 0.3;
constexpr double kMaxMove = 24.0;
constexpr int kMinRows = 4;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Time the calling thread spent waiting in gfx_band_sync during its band.
thread_local double sync_seconds = 0.0;

// Shared calls a run keeps; later ones are prepared by each band alone.
constexpr uint32_t kSharedCalls = 256;
// Shared calls the calling band has made in its run.
thread_local uint32_t calls_made = 0;
// gfx_band_sync calls the calling band has made in its run.
thread_local uint32_t syncs_made = 0;

}  // namespace
#endif

#if GFX_BANDS_THREADS
namespace {

// Memory handed out during a run and taken back whole when the next run starts. Blocks are
// kept, so after the first frames a run allocates nothing.
class run_arena {
  public:
    void* allocate(size_t bytes) {
        bytes = (bytes + 63) & ~size_t{63};
        std::lock_guard<std::mutex> lock(mutex_);
        for (; block_ < blocks_.size(); block_++, used_ = 0) {
            if (blocks_[block_].size - used_ >= bytes) {
                void* p = blocks_[block_].start + used_;
                used_ += bytes;
                return p;
            }
        }
        // A new block at least as large as all the others together, so that their number stays
        // small.
        size_t size = bytes;
        for (const block& b : blocks_) size += b.size;
        std::unique_ptr<unsigned char[]> owner(new (std::nothrow) unsigned char[size + 63]);
        if (!owner) return nullptr;
        unsigned char* start = reinterpret_cast<unsigned char*>(
            (reinterpret_cast<uintptr_t>(owner.get()) + 63) & ~uintptr_t{63});
        // The other bands wait for this band's shared preparation: nothing may throw here.
        try {
            blocks_.push_back({std::move(owner), start, size});
        } catch (...) {
            return nullptr;
        }
        block_ = blocks_.size() - 1;
        used_ = bytes;
        return start;
    }
    void reset() {
        block_ = 0;
        used_ = 0;
    }

  private:
    struct block {
        std::unique_ptr<unsigned char[]> owner;
        unsigned char* start;  // 64-byte aligned
        size_t size;
    };
    std::mutex mutex_;
    std::vector<block> blocks_;
    size_t block_ = 0, used_ = 0;
};

}  // namespace
#endif

#if GFX_BANDS_THREADS
namespace {
// Where worker k waits to be called to a run: the number of the last run it was called to. A
// line of its own, so that ringing one worker's bell does not disturb another's wait.
struct alignas(64) bell {
    std::atomic<uint32_t> run{0};
};
}  // namespace
#endif

struct gfx_bands {
    int threads = 1;                  // the calling thread and the workers
    int count = 1;                    // bands in the next run, 1 .. threads
    int rows[GFX_BANDS_MAX + 1];      // first row of band k; rows[count] = GFX_HEIGHT
    double split[GFX_BANDS_MAX + 1];  // the adaptive boundaries before rounding
    bool fixed = false;
    double seconds[GFX_BANDS_MAX] = {};  // each band's drawing time in the last run
    void (*draw)(const gfx_band*, void*) = nullptr;
    void* user = nullptr;
#if GFX_BANDS_THREADS
    std::atomic<uint32_t> run{0};    // advanced to start a run (or to stop the workers)
    bell bells[GFX_BANDS_MAX];       // of the workers, by band index (bells[0] is unused)
    clock_type::time_point started;  // when the current run started
    clock_type::duration period{};   // from the start of the run before it
    std::mutex sleep_mutex;          // with `wake`: where idle workers sleep
    std::condition_variable wake;    // told when `run` advances
    std::atomic<int> busy{0};        // worker bands still drawing
    std::atomic<bool> quit{false};
    std::atomic<int> arrived{0};      // bands waiting in gfx_band_sync, and bands finished
    std::atomic<int> finished{0};     // bands whose drawing function has returned (or thrown)
    std::atomic<uint32_t> passed{0};  // advanced when all have arrived
    std::thread workers[GFX_BANDS_MAX - 1];
    gfx_band_detail::shared_call calls[kSharedCalls] = {};
    uint32_t calls_made[GFX_BANDS_MAX] = {};   // by each band in the last run
    uint32_t calls_used = 0;                   // by the last run: to be freed by the next
    uint32_t syncs_made[GFX_BANDS_MAX] = {};   // gfx_band_sync calls of each band in the last run
    std::exception_ptr thrown[GFX_BANDS_MAX];  // what each band's function threw, if anything
    run_arena arena;
    gfx_band_detail::caller_binding binding;  // set by gfx_bands_bind_threads
#endif
};

namespace {

void even_split(gfx_bands* p) {
    for (int k = 0; k <= p->count; k++) {
        p->split[k] = static_cast<double>(GFX_HEIGHT) * k / p->count;
        p->rows[k] = static_cast<int>(std::lround(p->split[k]));
    }
}

#if GFX_BANDS_THREADS

// Counts one band more as waiting, or finished, in the run's barrier; the band that makes
// every band waiting or finished lets the waiting ones go on.
void arrive(gfx_bands* p) {
    if (p->arrived.fetch_add(1, std::memory_order_acq_rel) == p->count - 1) {
        p->arrived.store(p->finished.load(std::memory_order_acquire), std::memory_order_relaxed);
        p->passed.fetch_add(1, std::memory_order_release);
        p->passed.notify_all();
    }
}

// Draws band k of the current run on the calling thread and records how long it took. What
// the function throws is kept for gfx_bands_draw; a finished band counts as arrived at every
// later gfx_band_sync of the run, so that no band waits for it.
void draw_band(gfx_bands* p, int k) {
    const gfx_band band = {k, p->count, p->rows[k], p->rows[k + 1]};
    current = {band, p};
    sync_seconds = 0.0;
    calls_made = 0;
    syncs_made = 0;
    try {
        p->draw(&band, p->user);
    } catch (...) {
        p->thrown[k] = std::current_exception();
    }
    p->syncs_made[k] = syncs_made;
    p->finished.fetch_add(1, std::memory_order_release);
    arrive(p);
    // Timed from the start of the run, so that a band whose thread starts late gets less work.
    p->seconds[k] = std::max(seconds_since(p->started) - sync_seconds, 0.0);
    p->calls_made[k] = calls_made;
    current = {kWholeFrame, nullptr};
}

// Moves the boundaries toward the rows where the cumulative time of the last run reaches
// k / count of the total, taking each band's time as spread evenly over its rows.
void adapt_split(gfx_bands* p) {
    const int n = p->count;
    double total = 0.0;
    for (int k = 0; k < n; k++) total += p->seconds[k];
    if (!(total > 0.0) || !std::isfinite(total)) return;
    double target[GFX_BANDS_MAX + 1];
    int band = 0;
    double before = 0.0;  // time of the bands above `band`
    for (int k = 1; k < n; k++) {
        const double goal = total * k / n;
        while (band < n - 1 && before + p->seconds[band] < goal) before += p->seconds[band++];
        const double share = p->seconds[band] > 0.0 ? (goal - before) / p->seconds[band] : 0.5;
        target[k] =
            p->rows[band] + std::clamp(share, 0.0, 1.0) * (p->rows[band + 1] - p->rows[band]);
    }
    for (int k = 1; k < n; k++) {
        const double move = std::clamp(kGain * (target[k] - p->split[k]), -kMaxMove, kMaxMove);
        const double lowest = p->split[k - 1] + kMinRows;
        const double highest = GFX_HEIGHT - static_cast<double>(n - k) * kMinRows;
        p->split[k] = std::clamp(p->split[k] + move, lowest, highest);
        p->rows[k] = static_cast<int>(std::lround(p->split[k]));
    }
}

// Throws, on the caller, what the topmost band that threw threw; else, when the bands called
// gfx_band_sync unequal numbers of times, a std::logic_error saying so.
void rethrow_band_failure(gfx_bands* p) {
    for (int k = 0; k < p->count; k++) {
        if (p->thrown[k]) {
            const std::exception_ptr first = p->thrown[k];
            for (int j = k; j < p->count; j++) p->thrown[j] = nullptr;
            std::rethrow_exception(first);
        }
    }
    for (int k = 1; k < p->count; k++)
        if (p->syncs_made[k] != p->syncs_made[0])
            throw std::logic_error(
                "gfx_bands_draw: the bands called gfx_band_sync unequal numbers of times");
}

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A frame's bands start and end close together, so a wait first spins this long.
constexpr std::chrono::microseconds kSpin{50};

// Spins until done() or the deadline; whether done.
template <class Done>
bool spin_until(Done done, clock_type::time_point deadline) {
    for (int i = 1;; i++) {
        if (done()) return true;
        cpu_relax();
        if (i % 64 == 0 && clock_type::now() > deadline) return done();
    }
}

// Spins briefly, then sleeps in the kernel.
template <class T>
T wait_while_equal(std::atomic<T>& a, T old) {
    auto changed = [&] { return a.load(std::memory_order_acquire) != old; };
    if (!spin_until(changed, clock_type::now() + kSpin)) {
        while (!changed()) a.wait(old, std::memory_order_acquire);
    }
    return a.load(std::memory_order_acquire);
}

// A pool drawn at a steady pace (the demo's frames follow the display) finds its workers asleep
// at every run, and waking a sleeping thread takes from tens of microseconds to over a
// millisecond (on a virtual machine whose idle cores the host puts to sleep), during which its
// band has not started. So an idle worker sleeps only until shortly before the next run is due,
// one period after the last one started, and spins from there until shortly after it is due;
// then it sleeps until told. How early it wakes and how long it spins follow what it has seen
// lately (each the largest of the recent values, fading by a tenth at each new one): how much
// earlier or later than due the runs have started, since the caller's own wake from its frame
// wait varies as well, and how late its timed wakes have come. A start further than
// kLongestSpin from due is a change of pace (or a pause), not a stray, and is not learnt. Runs
// further apart than kSlowestPace get no such wake.
constexpr std::chrono::microseconds kWakeMargin{150};
constexpr std::chrono::microseconds kLongestSpin{4000};
constexpr std::chrono::milliseconds kSlowestPace{100};

// The largest of the recent values, fading by a tenth at each new one.
void fading_max(clock_type::duration& m, clock_type::duration value) {
    m = std::min<clock_type::duration>(std::max<clock_type::duration>(value, m * 9 / 10),
                                       kLongestSpin);
}

struct wake_pace {
    clock_type::time_point due{};  // when the next run is expected; the epoch when not known
    clock_type::duration early{}, late{};  // of the runs' starts against due
    clock_type::duration lateness{};       // of the timed wakes
    void learn(clock_type::time_point started) {
        if (due == clock_type::time_point{}) return;
        const bool is_early = started < due;
        const clock_type::duration off = is_early ? due - started : started - due;
        if (off <= kLongestSpin) fading_max(is_early ? early : late, off);
    }
};

// Waits until worker k is called to a run after run `seen` and returns that run's number. A
// run that starts without the worker (the pool draws it on fewer bands) ends any spinning or
// timed sleep at once: the worker then sleeps until it is called, whenever that is.
uint32_t wait_for_call(gfx_bands* p, int k, uint32_t seen, wake_pace& pace) {
    std::atomic<uint32_t>& bell = p->bells[k].run;
    const uint32_t run_then = p->run.load(std::memory_order_acquire);
    auto called = [&] { return bell.load(std::memory_order_acquire) != seen; };
    auto passed_over = [&] { return p->run.load(std::memory_order_acquire) != run_then; };
    auto stop = [&] { return called() || passed_over(); };
    if (!called() && !spin_until(stop, clock_type::now() + kSpin) &&
        pace.due != clock_type::time_point{}) {
        const clock_type::time_point wake_at = pace.due - pace.early - pace.lateness - kWakeMargin;
        bool done = false;
        if (clock_type::now() < wake_at) {
            std::unique_lock<std::mutex> lock(p->sleep_mutex);
            done = p->wake.wait_until(lock, wake_at, stop);
            if (!done) fading_max(pace.lateness, clock_type::now() - wake_at);
        }
        if (!done) spin_until(stop, pace.due + pace.late + kWakeMargin);
    }
    for (uint32_t now; (now = bell.load(std::memory_order_acquire)) == seen;)
        bell.wait(now, std::memory_order_acquire);
    return bell.load(std::memory_order_acquire);
}

// Advances the run count and calls the workers of bands 1 .. bands - 1 to it.
void start_run(gfx_bands* p, int bands) {
    const uint32_t run = p->run.fetch_add(1, std::memory_order_release) + 1;
    for (int k = 1; k < bands; k++) {
        p->bells[k].run.store(run, std::memory_order_release);
        p->bells[k].run.notify_one();
    }
    // Workers in a timed sleep test the counts under the lock before they sleep: taking the lock
    // here orders these changes before that test or after the worker is asleep, so the wake is
    // never lost.
    { std::lock_guard<std::mutex> lock(p->sleep_mutex); }
    p->wake.notify_all();
}

void worker_loop(gfx_bands* p, int k) {
    uint32_t seen = 0;
    wake_pace pace;
    for (;;) {
        seen = wait_for_call(p, k, seen, pace);
        if (p->quit.load(std::memory_order_acquire)) return;
        // Read before the band ends: the next run may overwrite them after that.
        pace.learn(p->started);
        pace.due = p->period <= kSlowestPace ? p->started + p->period : clock_type::time_point{};
        draw_band(p, k);
        if (p->busy.fetch_sub(1, std::memory_order_acq_rel) == 1) p->busy.notify_one();
    }
}

#endif

}  // namespace

gfx_bands* gfx_bands_create(int threads) {
    auto* p = new (std::nothrow) gfx_bands;
    if (!p) return nullptr;
#if GFX_BANDS_THREADS
    const int wanted = std::clamp(threads, 1, GFX_BANDS_MAX);
    for (int k = 1; k < wanted; k++) {
        try {
            p->workers[k - 1] = std::thread(worker_loop, p, k);
        } catch (...) {
            break;  // fewer threads than asked: fewer bands
        }
        p->count = p->threads = k + 1;
    }
#else
    (void)threads;
#endif
    even_split(p);
    return p;
}

void gfx_bands_destroy(gfx_bands* pool) {
    if (!pool) return;
#if GFX_BANDS_THREADS
    if (current.pool) return;  // inside a band: the run, and maybe this very pool, is drawing
    pool->quit.store(true, std::memory_order_release);
    start_run(pool, pool->threads);
    for (int k = 0; k < pool->threads - 1; k++) pool->workers[k].join();
    gfx_band_detail::release_caller(&pool->binding);
#endif
    delete pool;
}

bool gfx_bands_bind_threads(gfx_bands* pool) {
#if GFX_BANDS_THREADS
    if (!pool || pool->threads == 1 || current.pool) return false;
    return gfx_band_detail::bind_threads(pool->workers, pool->threads - 1, &pool->binding);
#else
    (void)pool;
    return false;
#endif
}

int gfx_bands_count(const gfx_bands* pool) {
    return pool ? pool->threads : 1;
}

void gfx_bands_set_active(gfx_bands* pool, int bands) {
    if (!pool || current.pool) return;
    bands = std::clamp(bands, 1, pool->threads);
    if (bands == pool->count) return;
#if GFX_BANDS_THREADS
    // A worker left out that waits awake for the next run, which it expected on the pace, stops.
    if (bands < pool->count) start_run(pool, 1);
#endif
    pool->count = bands;
    pool->fixed = false;
    even_split(pool);
}

int gfx_bands_active(const gfx_bands* pool) {
    return pool ? pool->count : 1;
}

void gfx_bands_draw(gfx_bands* pool, void (*draw)(const gfx_band* band, void* user), void* user) {
    if (!draw) return;
    if (current.pool) {  // nested: the caller's band already limits the drawing
        draw(&current.band, user);
        return;
    }
    if (!pool || pool->count == 1) {
        draw(&kWholeFrame, user);
        return;
    }
#if GFX_BANDS_THREADS
    // The last run's shared calls and memory are free again (every share: that run may have
    // had more bands than this one).
    for (uint32_t c = 0; c < std::min(pool->calls_used, kSharedCalls); c++) {
        gfx_band_detail::shared_call& call = pool->calls[c];
        call.state.store(gfx_band_detail::call_free, std::memory_order_relaxed);
        call.data = nullptr;
        for (int k = 0; k < pool->threads; k++) {
            call.shares[k].next.store(0, std::memory_order_relaxed);
            call.shares[k].done.store(0, std::memory_order_relaxed);
        }
    }
    pool->arena.reset();
    pool->arrived.store(0, std::memory_order_relaxed);
    pool->finished.store(0, std::memory_order_relaxed);
    pool->draw = draw;
    pool->user = user;
    pool->busy.store(pool->count - 1, std::memory_order_relaxed);
    const clock_type::time_point now = clock_type::now();
    pool->period = now - pool->started;  // the first run's is from the epoch: no pace yet
    pool->started = now;
    start_run(pool, pool->count);
    draw_band(pool, 0);
    for (int left; (left = pool->busy.load(std::memory_order_acquire)) != 0;)
        wait_while_equal(pool->busy, left);
    pool->calls_used = 0;
    for (int k = 0; k < pool->count; k++)
        pool->calls_used = std::max(pool->calls_used, pool->calls_made[k]);
    pool->draw = nullptr;
    pool->user = nullptr;
    if (!pool->fixed) adapt_split(pool);
    rethrow_band_failure(pool);
#endif
}

void gfx_bands_set_split(gfx_bands* pool, const int* first_rows) {
    if (!pool || current.pool) return;  // inside a band the bands are reading the split
    if (!first_rows) {
        pool->fixed = false;
        even_split(pool);
        return;
    }
    pool->fixed = true;
    for (int k = 1; k < pool->count; k++) {
        const int row = std::clamp(first_rows[k - 1], pool->rows[k - 1], GFX_HEIGHT);
        pool->rows[k] = row;
        pool->split[k] = row;
    }
}

void gfx_bands_get_split(const gfx_bands* pool, int* first_rows) {
    if (!first_rows) return;
    if (!pool) {
        first_rows[0] = 0;
        return;
    }
    for (int k = 0; k < pool->count; k++) first_rows[k] = pool->rows[k];
}

gfx_band gfx_band_current() {
    return current.band;
}

void gfx_band_sync() {
#if GFX_BANDS_THREADS
    gfx_bands* p = current.pool;
    if (!p) return;
    const clock_type::time_point t0 = clock_type::now();
    syncs_made++;
    const uint32_t generation = p->passed.load(std::memory_order_acquire);
    arrive(p);
    wait_while_equal(p->passed, generation);
    sync_seconds += seconds_since(t0);
#endif
}

namespace gfx_band_detail {

#if GFX_BANDS_THREADS

shared_call* next_shared_call() {
    gfx_bands* p = current.pool;
    if (!p || calls_made >= kSharedCalls) return nullptr;
    return &p->calls[calls_made++];
}

bool prepare_or_wait(shared_call* call) {
    uint32_t state = call_free;
    if (call->state.compare_exchange_strong(state, call_preparing, std::memory_order_acq_rel))
        return true;
    while (state == call_preparing) state = wait_while_equal(call->state, state);
    return false;
}

void publish(shared_call* call, bool usable) {
    call->state.store(usable ? call_ready : call_unusable, std::memory_order_release);
    call->state.notify_all();
}

void* run_allocate(size_t bytes) {
    return current.pool ? current.pool->arena.allocate(bytes) : nullptr;
}

void wait_until_reached(std::atomic<uint32_t>& counter, uint32_t target) {
    for (uint32_t now; (now = counter.load(std::memory_order_acquire)) < target;)
        wait_while_equal(counter, now);
}

#else

shared_call* next_shared_call() {
    return nullptr;
}
bool prepare_or_wait(shared_call*) {
    return true;
}
void publish(shared_call*, bool) {}
void* run_allocate(size_t) {
    return nullptr;
}
void wait_until_reached(std::atomic<uint32_t>&, uint32_t) {}

#endif

}  // namespace gfx_band_detail
