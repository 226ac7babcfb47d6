// The real demo binary in a private X server: its window, its picture, and every way it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include <marzipan/gfx.h>
#include "plasma.h"
#include "x_session.h"

namespace {
const std::string kTitle = "Voyage Into The Marzipan Lantern Continuum";
constexpr int kScale = 3;  // 640x360 scaled into 1920x1080

// What the demo needs besides the display: no sound device, and under the sanitizers the
// leaks SDL and D-Bus keep until exit suppressed. SDL composes the window through Mesa's
// software GL driver, which GLX loads at run time and unloads before LeakSanitizer looks: what
// the driver still holds then is reported from a module that no suppression can name. Preloaded
// (after the sanitizer's runtime, which must come first), it stays loaded and its own data still
// reaches those blocks. Without the driver at hand, SDL's X11 framebuffer shows the same picture.
std::vector<std::string> demo_environment() {
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy",
                                    std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS};
#if defined(SANITIZED_DEMO) && defined(DEMO_PRELOAD)
    env.push_back(std::string("LD_PRELOAD=") + DEMO_PRELOAD);
#elif defined(SANITIZED_DEMO)
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
#endif
    return env;
}

class DemoWindow : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x_start(&x_, &error)) << error;
        empty_dir_ = make_temp_dir();
    }
    void TearDown() override {
        if (demo_.pid > 0) wait_child(&demo_, 1);  // kills it if a test left it running
        x_stop(&x_);
        std::filesystem::remove_all(empty_dir_);
    }
    // Starts the demo in `cwd` (default: a directory without assets) and waits for its window.
    unsigned long start_demo(const std::string& cwd = "") {
        std::vector<std::string> env = demo_environment();
        env.push_back("DISPLAY=" + x_.display);
        demo_ = start_child({DEMO_BINARY}, env, cwd.empty() ? empty_dir_ : cwd);
        return x_find_window(&x_, kTitle, 20000);
    }
    // Waits for the demo to end; its status, or -1 if it was still running after 20 s.
    int demo_status() {
        const int status = wait_child(&demo_, 20000);
        out_ = read_file(demo_.out_path);
        err_ = read_file(demo_.err_path);
        return status;
    }

    // The screen once the first frame has been presented (its top row not all black), or
    // after 20 s.
    x_screenshot wait_for_picture() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const x_screenshot row = x_grab(&x_, 0, 0, 1920, 1);
            if (std::any_of(row.rgb.begin(), row.rgb.end(), [](uint32_t p) { return p != 0; }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return x_grab_screen(&x_);
    }

    x_session x_;
    child_process demo_;
    std::string empty_dir_, out_, err_;
};

TEST_F(DemoWindow, OpensTitledCentredFullHdWindow) {
    const unsigned long w = start_demo();
    ASSERT_NE(w, 0ul) << "no window titled \"" << kTitle << "\"";
    const x_geometry g = x_window_geometry(&x_, w);
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1080);
    EXPECT_EQ(g.x, 0);  // centred on a 1920x1080 screen
    EXPECT_EQ(g.y, 0);
}

// The tick count whose plasma equals the picture's first grid row, searched from 0 ms upwards.
bool find_plasma_tick(const x_screenshot& shot, uint32_t* tick) {
    for (uint32_t t = 0; t < 120000; t++) {
        const double time = static_cast<double>(t) / 499.0;
        bool match = true;
        for (int j = 0; j < 160 && match; j++)
            match = (plasma_pix(j, 0, time) >> 8 & 0xFF) == shot.at(4 * j * kScale, 0);
        if (match) {
            *tick = t;
            return true;
        }
    }
    return false;
}

// Without assets the picture is the plasma alone: every logical pixel is a 3x3 block, blue dots
// on every 4th column of every even row, black elsewhere, and the dots are exactly the plasma
// of one tick count.
TEST_F(DemoWindow, ShowsPlasmaScaledThreeTimes) {
    ASSERT_NE(start_demo(), 0ul);
    const x_screenshot shot = wait_for_picture();
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    x_save_png(shot, "demo_window_plasma.png");

    int off_grid_lit = 0, blocks_split = 0, grid_not_blue = 0, grid_lit = 0;
    for (int ly = 0; ly < GFX_HEIGHT; ly++)
        for (int lx = 0; lx < GFX_WIDTH; lx++) {
            const uint32_t p = shot.at(lx * kScale, ly * kScale);
            for (int dy = 0; dy < kScale; dy++)
                for (int dx = 0; dx < kScale; dx++)
                    blocks_split += shot.at(lx * kScale + dx, ly * kScale + dy) != p;
            if (lx % 4 == 0 && ly % 2 == 0) {
                grid_not_blue += (p & 0xFFFF00u) != 0;
                grid_lit += p != 0;
            } else {
                off_grid_lit += p != 0;
            }
        }
    EXPECT_EQ(blocks_split, 0);
    EXPECT_EQ(off_grid_lit, 0);
    EXPECT_EQ(grid_not_blue, 0);
    EXPECT_GT(grid_lit, 28800 / 2);

    uint32_t tick = 0;
    ASSERT_TRUE(find_plasma_tick(shot, &tick)) << "the first row is no plasma of any tick";
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS, 0);
    plasma_frame(frame.data(), tick);
    int differing = 0;
    for (int ly = 0; ly < GFX_HEIGHT; ly++)
        for (int lx = 0; lx < GFX_WIDTH; lx++)
            differing +=
                (frame[ly * GFX_WIDTH + lx] >> 8 & 0xFFFFFFu) != shot.at(lx * kScale, ly * kScale);
    EXPECT_EQ(differing, 0) << "tick " << tick;
}

TEST_F(DemoWindow, EscapeEndsWithStatusZero) {
    // Run where the build put its assets, so the full start-up path is exercised when they exist.
    ASSERT_NE(start_demo(BUILD_DIR), 0ul);
    const std::string display = "DISPLAY=" + x_.display;
    const child_result key = run_child({XDOTOOL, "key", "Escape"}, {display}, ".", 10000);
    ASSERT_EQ(key.status, 0) << key.err;
    EXPECT_EQ(demo_status(), 0) << err_;
}

TEST_F(DemoWindow, OtherKeysDoNotEndIt) {
    ASSERT_NE(start_demo(), 0ul);
    const std::string display = "DISPLAY=" + x_.display;
    ASSERT_EQ(run_child({XDOTOOL, "key", "space", "Return", "q"}, {display}, ".", 10000).status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(child_running(demo_));
}

TEST_F(DemoWindow, CloseRequestEndsWithStatusZero) {
    const unsigned long w = start_demo();
    ASSERT_NE(w, 0ul);
    x_request_close(&x_, w);
    EXPECT_EQ(demo_status(), 0) << err_;
}

TEST_F(DemoWindow, SigtermEndsWithStatusZero) {
    ASSERT_NE(start_demo(), 0ul);
    kill(demo_.pid, SIGTERM);
    EXPECT_EQ(demo_status(), 0) << err_;
}

TEST(DemoStartup, UnknownVideoDriverPrintsOneLineAndExits255) {
    const std::string dir = make_temp_dir();
    std::vector<std::string> env = demo_environment();
    env.push_back("SDL_VIDEODRIVER=nosuchdriver");
    const child_result r = run_child({DEMO_BINARY}, env, dir, 20000);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 255);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.rfind("error initializing SDL: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "more than one line: " << r.out;
    EXPECT_GT(r.out.size(), std::string("error initializing SDL: \n").size()) << "no reason";
}
}  // namespace
