// The progress of a long run on standard error: a bar with frames per second and the time left,
// redrawn a few times a second on one line.
#pragma once

#include <chrono>
#include <cstdint>

class progress_bar {
  public:
    // Runs of up to 300 frames finish too quickly to need a bar: nothing is shown for them.
    explicit progress_bar(uint32_t total);
    void update(uint32_t done);

  private:
    uint32_t total_;
    bool shown_;
    std::chrono::steady_clock::time_point start_, last_{};
};

// Ends the bar's line if one is open, so that a message starts on a line of its own.
void progress_end_line();
