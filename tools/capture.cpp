// capture: runs the demo's frames headless (no window, no audio) and writes chosen frames as
// PNG and raw pixels. Its own messages go to standard error; standard output carries only what
// the demo itself prints while loading assets.
#include <cstdio>
#include <string>

#include "capture_options.h"
#include "frame.h"
#include "frame_files.h"

namespace {
constexpr uint32_t kProgressFrom = 300;  // fewer frames finish too quickly to need a bar

void draw_progress(uint32_t done, uint32_t total) {
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(static_cast<uint64_t>(done) * kWidth / total);
    std::fprintf(stderr, "\r[%.*s%*s] %u/%u frames", filled,
                 "========================================", kWidth - filled, "",
                 static_cast<unsigned>(done), static_cast<unsigned>(total));
    if (done == total) std::fputc('\n', stderr);
}

bool write_frame(const capture_options& o, uint32_t k, const uint32_t* frame) {
    const std::string base = o.out_dir + "/";
    const std::string png = base + frame_file_name(k, "png");
    if (!write_frame_png(png, frame)) {
        std::fprintf(stderr, "capture: cannot write '%s'\n", png.c_str());
        return false;
    }
    const std::string raw = base + frame_file_name(k, "rgba");
    if (o.raw && !write_frame_raw(raw, frame)) {
        std::fprintf(stderr, "capture: cannot write '%s'\n", raw.c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char* argv[]) {
    capture_options o;
    std::string error;
    if (!parse_capture_options(argc, argv, &o, &error)) {
        std::fprintf(stderr, "capture: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(kCaptureUsage, stdout);
        return 0;
    }
    if (!prepare_out_dir(o.out_dir, &error)) {
        std::fprintf(stderr, "capture: %s\n", error.c_str());
        return 1;
    }

    demo_load_assets();
    demo_set_threads(static_cast<int>(o.threads));
    std::fflush(stdout);  // the loaders' lines come before any progress on a shared terminal

    const bool progress = o.frames > kProgressFrom;
    const uint32_t progress_every = o.frames / 100 + 1;
    demo_timeline timeline;
    for (uint32_t k = 1; k <= o.frames; k++) {
        demo_frame(pixels, &timeline, capture_tick(o, k));
        if (capture_writes_frame(o, k) && !write_frame(o, k, pixels)) return 1;
        if (progress && (k % progress_every == 0 || k == o.frames)) draw_progress(k, o.frames);
        if (k == UINT32_MAX) break;  // k++ would wrap
    }
    return 0;
}
