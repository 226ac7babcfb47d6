// The app layer's window loop seen from outside, through window_probe (one colour per frame) in
// a private X server: after Escape or a close request the frame drawn last is on screen, it is
// the frame the count at exit says, and the app's functions ran on the threads the header says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "support/probe_colour.h"
#include "x_session.h"

namespace {
const std::string kTitle = "window_probe";

enum class ending { escape, close_request };

struct LastFrameCase {
    const char* name;
    std::vector<std::string> args;
    bool serial_asked;  // MARZIPAN_APP_PIPELINE=0
    ending end;
    bool drawn_beside;  // prepare and draw run on a thread of the app layer's
};
void PrintTo(const LastFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class LastFrame : public testing::TestWithParam<LastFrameCase> {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x_start(&x_, &error)) << error;
        dir_ = make_temp_dir();
    }
    void TearDown() override {
        if (probe_.pid > 0) wait_child(&probe_, 1);  // kills it if a test left it running
        x_stop(&x_);
        std::filesystem::remove_all(dir_);
    }
    x_session x_;
    child_process probe_;
    std::string dir_;
};

bool wait_for_file(const std::string& path, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The count that MARZIPAN_DEMO_FRAME_COUNT makes the program print at exit; -1 when absent.
long frame_count(const std::string& err) {
    const size_t at = err.rfind("frames: ");
    return at == std::string::npos ? -1 : std::stol(err.substr(at + 8));
}

TEST_P(LastFrame, IsShownBeforeQuitAndCounted) {
    const LastFrameCase& c = GetParam();
    const std::string quit_file = dir_ + "/quit";
    std::vector<std::string> env = {"DISPLAY=" + x_.display, "SDL_AUDIODRIVER=dummy",
                                    "MARZIPAN_DEMO_FRAME_COUNT=1", "WINDOW_PROBE_QUIT=" + quit_file,
                                    std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS};
    env.push_back(c.serial_asked ? "MARZIPAN_APP_PIPELINE=0" : "MARZIPAN_APP_PIPELINE");
    std::vector<std::string> argv = {WINDOW_PROBE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    probe_ = start_child(argv, env, dir_);
    ASSERT_NE(x_find_window(&x_, kTitle, 20000), 0ul) << read_file(probe_.err_path);

    // Frames on screen: the window's first pixel lit (frame 0's colour is not black either).
    x_geometry g{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool lit = false;
    while (!lit && std::chrono::steady_clock::now() < deadline) {
        // SDL may replace its first window by another of the same title: looked up each time.
        g = x_window_geometry(&x_, x_find_window(&x_, kTitle, 1000));
        lit = g.width > 0 && x_grab(&x_, g.x, g.y, 1, 1).rgb[0] != 0;
        if (!lit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(lit) << "no frame shown: " << read_file(probe_.err_path);
    ASSERT_EQ(g.width, 640);
    ASSERT_EQ(g.height, 360);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few frames more

    if (c.end == ending::escape) {
        const child_result key =
            run_child({XDOTOOL, "key", "Escape"}, {"DISPLAY=" + x_.display}, ".", 10000);
        ASSERT_EQ(key.status, 0) << key.err;
    } else {
        x_request_close(&x_, x_find_window(&x_, kTitle, 1000));
    }
    // quit runs after the last frame is shown and holds the window open until told.
    ASSERT_TRUE(wait_for_file(quit_file, 20000)) << "quit did not run";
    const x_screenshot shot = x_grab(&x_, g.x, g.y, g.width, g.height);
    std::ofstream(quit_file + ".go").put('\n');
    ASSERT_EQ(wait_child(&probe_, 20000), 0) << read_file(probe_.err_path);
    x_save_png(shot, std::string("last_frame_") + c.name + ".png");

    std::ifstream in(quit_file);
    unsigned long long last_index = 0;
    int quit_on_init_thread = -1, prepared_beside = -1;
    ASSERT_TRUE(in >> last_index >> quit_on_init_thread >> prepared_beside);
    EXPECT_EQ(quit_on_init_thread, 1);
    EXPECT_EQ(prepared_beside, c.drawn_beside);
    const long frames = frame_count(read_file(probe_.err_path));
    EXPECT_GE(frames, 2);
    EXPECT_EQ(frames, static_cast<long>(last_index + 1)) << "frames drawn and counted differ";
    const uint32_t want = probe_colour(last_index);
    const size_t others = shot.rgb.size() - std::count(shot.rgb.begin(), shot.rgb.end(), want);
    EXPECT_EQ(others, 0u) << "frame " << last_index << " is not the one on screen: " << std::hex
                          << shot.rgb[0] << " where " << want << " was drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Window, LastFrame,
    testing::Values(
        LastFrameCase{"PipelinedSdlEscape", {"--present", "sdl"}, false, ending::escape, true},
        LastFrameCase{
            "PipelinedSdlClose", {"--present", "sdl"}, false, ending::close_request, true},
        LastFrameCase{"PipelinedFastOneThreadEscape",
                      {"--present", "fast", "--threads", "1"},
                      false,
                      ending::escape,
                      true},
        LastFrameCase{"SerialSdlEscape", {"--present", "sdl"}, true, ending::escape, false},
        LastFrameCase{"SerialFastClose", {"--present", "fast"}, true, ending::close_request, false},
        // Paced: drawn on the main thread whatever the CPUs.
        LastFrameCase{"PacedFastEscape", {"--fps", "30"}, false, ending::escape, false}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
