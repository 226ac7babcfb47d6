// Shared by the tests of the real capture binary: a private working directory, the build's
// assets (all of them, or some with others in their place) and the frames the demo draws.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame.h"
#include "support/wav_fixture.h"
#include <marzipan/app_clock.h>

namespace capture_test {
namespace fs = std::filesystem;

inline std::string build_assets() {
    return std::string(BUILD_DIR) + "/assets";
}

// Loads the build's assets into this process once, as the tool loads them.
inline void load_build_assets() {
    static bool loaded = false;
    if (loaded) return;
    const fs::path here = fs::current_path();
    fs::current_path(BUILD_DIR);
    demo_load_assets();
    fs::current_path(here);
    loaded = true;
}

// Frames 1..count of a run at fps frames per second from `start` milliseconds, in step with the
// clock: frame k has ticks start + floor((k - 1) * 1000 / fps) and the timeline step of that
// moment, floor(60 t). As 640x360 pixels.
inline std::vector<std::vector<uint32_t>> demo_frames(uint32_t count, uint32_t fps,
                                                      uint32_t start) {
    std::vector<std::vector<uint32_t>> frames;
    demo_clock clock;
    demo_track_zbuffer();
    for (uint32_t k = 1; k <= count; k++) {
        const app_moment m = app_moment_of_frame(start, k - 1, fps);
        EXPECT_EQ(m.ticks, start + static_cast<uint32_t>(uint64_t{k - 1} * 1000 / fps));
        demo_draw(pixels, demo_seek(&clock, m.step), m.ticks, nullptr);
        frames.emplace_back(pixels, pixels + GFX_FRAME_PIXELS);
    }
    return frames;
}

// Red, green and blue of pixel (x, y) of a frame enlarged `scale` times.
inline void scaled_rgb(const std::vector<uint32_t>& frame, int scale, int x, int y,
                       uint8_t rgb[3]) {
    const uint32_t p = frame[(y / scale) * GFX_WIDTH + x / scale];
    rgb[0] = static_cast<uint8_t>(p >> 24);
    rgb[1] = static_cast<uint8_t>(p >> 16);
    rgb[2] = static_cast<uint8_t>(p >> 8);
}

class CaptureRun : public testing::Test {
  protected:
    void SetUp() override { dir_ = make_temp_dir(); }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs capture in the private directory with the given arguments.
    child_result capture(std::vector<std::string> args, int timeout_ms = 120000) {
        args.insert(args.begin(), CAPTURE_BINARY);
        return run_child(args, {}, dir_, timeout_ms);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The names in a directory under the private one ("" for itself), sorted.
    std::vector<std::string> files(const std::string& sub = "") const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ + "/" + sub))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The build's assets seen from directory `name` (links), without the files in `leave_out`.
    std::string asset_copy(const std::string& name, const std::vector<std::string>& leave_out) {
        const fs::path copy = path(name);
        fs::create_directories(copy);
        for (const auto& e : fs::directory_iterator(build_assets())) {
            const std::string file = e.path().filename().string();
            if (std::find(leave_out.begin(), leave_out.end(), file) == leave_out.end())
                fs::create_symlink(e.path(), copy / file);
        }
        return copy.string();
    }
    std::string dir_;
};

inline int count_lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
}  // namespace capture_test
