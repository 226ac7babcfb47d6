#include "frame_drawer.h"

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

struct frame_drawer {
    app_session* s = nullptr;
    uint32_t* buffers[2] = {};
    std::unique_ptr<uint32_t[]> second;
    // Written by the caller before `asked` advances, read by the thread after it has seen it.
    app_moment moment{};
    uint64_t index = 0;
    bool stopping = false;
    // Written by the thread before `drawn` advances, read by the caller after it has seen it.
    std::exception_ptr thrown;
    std::atomic<uint32_t> asked{0};  // frames asked for, and one more to stop
    std::atomic<uint32_t> drawn{0};  // frames drawn
    std::thread thread;
};

namespace {
uint32_t wait_for_change(const std::atomic<uint32_t>& a, uint32_t old) {
    for (uint32_t now; (now = a.load(std::memory_order_acquire)) == old;)
        a.wait(now, std::memory_order_acquire);
    return a.load(std::memory_order_acquire);
}

// Waits until the thread has drawn every frame asked for.
void wait_until_drawn(frame_drawer* d) {
    const uint32_t asked = d->asked.load(std::memory_order_relaxed);
    for (uint32_t now; (now = d->drawn.load(std::memory_order_acquire)) != asked;)
        d->drawn.wait(now, std::memory_order_acquire);
}

void drawing_loop(frame_drawer* d) {
    // Made here, so that the pool's binding puts this thread, which draws band 0, and each
    // worker on a CPU of its own, and leaves the caller, which shows the frames, free to run on
    // any.
    session_make_pool(d->s, true);
    for (uint32_t seen = 0;;) {
        seen = wait_for_change(d->asked, seen);
        if (d->stopping) return;
        d->s->frame = d->buffers[d->index & 1];
        try {
            session_draw(d->s, d->moment, d->index);
        } catch (...) {
            d->thrown = std::current_exception();
        }
        d->drawn.store(seen, std::memory_order_release);
        d->drawn.notify_one();
    }
}
}  // namespace

frame_drawer* frame_drawer_start(app_session* s) {
    auto d = std::make_unique<frame_drawer>();
    d->s = s;
    d->second.reset(new (std::nothrow) uint32_t[GFX_BUFFER_PIXELS]());
    if (!d->second) return nullptr;
    d->buffers[0] = s->frame;
    d->buffers[1] = d->second.get();
    try {
        d->thread = std::thread(drawing_loop, d.get());
    } catch (const std::system_error&) {
        return nullptr;
    }
    return d.release();
}

uint32_t* frame_drawer_buffer(const frame_drawer* d, uint64_t index) {
    return d->buffers[index & 1];
}

void frame_drawer_begin(frame_drawer* d, app_moment moment, uint64_t index) {
    d->moment = moment;
    d->index = index;
    d->asked.fetch_add(1, std::memory_order_release);
    d->asked.notify_one();
}

void frame_drawer_finish(frame_drawer* d) {
    wait_until_drawn(d);
    if (d->thrown) std::rethrow_exception(std::exchange(d->thrown, nullptr));
}

void frame_drawer_stop(frame_drawer* d) {
    if (!d) return;
    wait_until_drawn(d);
    d->stopping = true;
    d->asked.fetch_add(1, std::memory_order_release);
    d->asked.notify_one();
    d->thread.join();
    d->s->frame = d->buffers[0];
    delete d;
}
