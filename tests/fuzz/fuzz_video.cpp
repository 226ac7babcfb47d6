// Files through the video player, stepped along a clock that jumps, stalls, runs backwards and
// wraps: the player writes only inside its canvas and returns from every step.
#include <vector>

#include "fuzz_input.h"
#include <marzipan/video.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kCanvas = VIDEO_CANVAS_SIDE * VIDEO_CANVAS_STRIDE;
    static std::vector<uint8_t> canvas(kCanvas);  // exactly a canvas: overruns are reported
    const std::string& path = fuzz_file("video");
    if (!write_fuzz_file(path, data, size)) return 0;

    video_player player{};
    video_open(path.c_str(), &player);
    // Start, one step, a stall caught up, a lag restarted, backwards, a wrap.
    static const uint32_t kTimes[] = {0,    40,   41,   1040,        2041,        2042,
                                      1000, 9000, 9001, 4294967000u, 4294967295u, 80};
    for (uint32_t t : kTimes) video_frame(&player, canvas.data(), t);
    video_close(&player);
    return 0;
}
