/*
 * Passes frames between two threads through a ring of preallocated slots, with count_ filled ones
 * starting at head_, all guarded by one mutex.
 */
#include "frame_queue.h"

#include <algorithm>

frame_queue::frame_queue(int slots)
    : slots_(static_cast<size_t>(slots), std::vector<uint32_t>(GFX_FRAME_PIXELS)) {}

bool frame_queue::push(const uint32_t* frame, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, wait, [&] { return cancelled_ || count_ < slots_.size(); }) ||
        cancelled_)
        return false;
    std::vector<uint32_t>& slot = slots_[(head_ + count_) % slots_.size()];
    // The consumer never touches a free slot: the copy runs without the lock.
    lock.unlock();
    std::copy(frame, frame + GFX_FRAME_PIXELS, slot.begin());
    lock.lock();
    // Only this makes the slot visible to front(). A pop() during the copy leaves head_ + count_
    // naming the same slot: of 3 slots, head_ 2 and count_ 1 become 0 and 0, slot 0 both times.
    count_++;
    changed_.notify_all();
    return true;
}

void frame_queue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

const uint32_t* frame_queue::front() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || count_ > 0 || closed_; });
    if (cancelled_ || count_ == 0) return nullptr;
    return slots_[head_].data();
}

void frame_queue::pop() {
    std::lock_guard lock(mutex_);
    // On an empty queue the unsigned count_ would wrap round and make the queue look full.
    if (count_ == 0) return;
    head_ = (head_ + 1) % slots_.size();
    count_--;
    changed_.notify_all();
}

void frame_queue::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

bool frame_queue::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}
