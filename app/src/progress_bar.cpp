/*
 * Draws the bar over itself with a carriage return, at most every 250 ms except for the last
 * frame, which also ends the line. line_open belongs to the whole process, so a message printed
 * elsewhere can close an unfinished line.
 */
#include "progress_bar.h"

#include <cstdio>

namespace {
constexpr uint32_t kProgressFrom = 300;
bool line_open = false;  // a bar is drawn and its line not yet ended
}  // namespace

progress_bar::progress_bar(uint32_t total)
    : total_(total), shown_(total > kProgressFrom), start_(std::chrono::steady_clock::now()) {}

void progress_bar::update(uint32_t done) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done != total_ && now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    constexpr int kWidth = 40;
    // 450 of 900 frames fill 450 * 40 / 900 = 20 columns. The 64-bit product can't wrap, and
    // total_ is above 300 here, so the division never meets a zero.
    const int filled = static_cast<int>(static_cast<uint64_t>(done) * kWidth / total_);
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double fps = seconds > 0 ? done / seconds : 0;
    const double left = fps > 0 ? (total_ - done) / fps : 0;
    const auto minutes = static_cast<unsigned>(left / 60);
    std::fprintf(stderr, "\r[%.*s%*s] %u/%u frames  %.1f fps  %u:%02u left ", filled,
                 "========================================", kWidth - filled, "",
                 static_cast<unsigned>(done), static_cast<unsigned>(total_), fps, minutes,
                 static_cast<unsigned>(left - minutes * 60.0));
    line_open = done != total_;
    if (done == total_) std::fputc('\n', stderr);
}

void progress_end_line() {
    if (line_open) std::fputc('\n', stderr);
    line_open = false;
}
