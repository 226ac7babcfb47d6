// Hands frames from the thread that draws them to the thread that encodes them, through a few
// slots, so that the next frame is drawn while the last one is encoded. One producer, one
// consumer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include <marzipan/gfx.h>

class frame_queue {
  public:
    explicit frame_queue(int slots);

    // Producer: copies the 640x360 frame into a free slot, waiting up to `wait` for one. False
    // when no slot came free in time, or the queue is cancelled.
    bool push(const uint32_t* frame, std::chrono::milliseconds wait);
    // Producer: no more frames will come.
    void close();

    // Consumer: the oldest frame, waiting for it; null once the queue is closed and empty or
    // cancelled. The slot stays taken until pop().
    const uint32_t* front();
    void pop();

    // Either side: stop both; frames still queued are dropped.
    void cancel();
    bool cancelled() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<uint32_t>> slots_;
    size_t head_ = 0, count_ = 0;
    bool closed_ = false, cancelled_ = false;
};
