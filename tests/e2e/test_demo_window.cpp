// The real demo binary in a private X server: its window, its picture, and every way it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "plasma.h"
#include "x_session.h"
#include <marzipan/gfx.h>

namespace {
const std::string kTitle = "Voyage Into The Marzipan Lantern Continuum";
constexpr int kScale = 3;  // 640x360 scaled into 1920x1080

// What the demo needs besides the display: no sound device, and under the sanitizers the
// leaks SDL and D-Bus keep until exit suppressed. SDL composes the window through Mesa's
// software GL driver, which GLX or EGL loads at run time and unloads before LeakSanitizer looks:
// what the driver still holds then is reported from a module that no suppression can name.
// Preloaded (after the sanitizer's runtime, which must come first), the driver and its GLX and
// EGL front ends stay loaded and their own data still reaches those blocks. Without them at
// hand, SDL's X11 framebuffer shows the same picture.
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
    virtual x_screen screen() const { return {}; }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x_start(&x_, &error, screen())) << error;
        empty_dir_ = make_temp_dir();
    }
    void TearDown() override {
        if (demo_.pid > 0) wait_child(&demo_, 1);  // kills it if a test left it running
        x_stop(&x_);
        std::filesystem::remove_all(empty_dir_);
    }
    // The demo's window once its first frame is shown: SDL may replace the window it opened
    // first by another of the same title while it sets up its framebuffer.
    unsigned long settled_window() {
        wait_for_picture();
        return x_find_window(&x_, kTitle, 1000);
    }
    // Starts the demo in `cwd` (default: a directory without assets, given as its --assets)
    // with `args` and `env` added, and waits for its window.
    unsigned long start_demo(const std::string& cwd = "", const std::vector<std::string>& args = {},
                             const std::vector<std::string>& extra_env = {}) {
        std::vector<std::string> env = demo_environment();
        env.push_back("DISPLAY=" + x_.display);
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        std::vector<std::string> argv = {DEMO_BINARY};
        // Started from elsewhere the demo finds the build's assets beside it: the directory
        // without assets is named.
        if (cwd.empty()) argv.insert(argv.end(), {"--assets", empty_dir_});
        argv.insert(argv.end(), args.begin(), args.end());
        demo_ = start_child(argv, env, cwd.empty() ? empty_dir_ : cwd);
        return x_find_window(&x_, kTitle, 20000);
    }
    // Presses keys (xdotool's names, e.g. "F11", "alt+Return") in the focused window.
    void press(const std::string& keys) {
        const child_result r =
            run_child({XDOTOOL, "key", keys}, {"DISPLAY=" + x_.display}, ".", 10000);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Waits for the demo to end; its status, or -1 if it was still running after 20 s.
    int demo_status() {
        const int status = wait_child(&demo_, 20000);
        out_ = read_file(demo_.out_path);
        err_ = read_file(demo_.err_path);
        return status;
    }

    // The screen once the first frame has been presented (the picture's top row, `width`
    // pixels from (left, top), not all black), or after 20 s.
    x_screenshot wait_for_picture(int left = 0, int top = 0, int width = 1920) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const x_screenshot row = x_grab(&x_, left, top, width, 1);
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
    ASSERT_NE(start_demo(), 0ul) << "no window titled \"" << kTitle << "\"";
    const x_geometry g = x_window_geometry(&x_, settled_window());
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1080);
    EXPECT_EQ(g.x, 0);  // centred on a 1920x1080 screen
    EXPECT_EQ(g.y, 0);
}

// Where the 640x360 picture lies on the screen: its top-left corner and its whole scale.
struct placement {
    int left, top, scale;
    uint32_t at(const x_screenshot& shot, int lx, int ly) const {
        return shot.at(left + lx * scale, top + ly * scale);
    }
};

// The tick count whose plasma equals the picture's first grid row, searched from 0 ms upwards.
bool find_plasma_tick(const x_screenshot& shot, const placement& p, uint32_t* tick) {
    for (uint32_t t = 0; t < 120000; t++) {
        const double time = static_cast<double>(t) / 499.0;
        bool match = true;
        for (int j = 0; j < 160 && match; j++)
            match = (plasma_pix(j, 0, time) >> 8 & 0xFF) == p.at(shot, 4 * j, 0);
        if (match) {
            *tick = t;
            return true;
        }
    }
    return false;
}

// Without assets the picture is the plasma alone: every logical pixel is a scale x scale block,
// blue dots on every 4th column of every even row, black elsewhere, and the dots are exactly
// the plasma of one tick count.
void expect_plasma_picture(const x_screenshot& shot, const placement& place) {
    const int scale = place.scale;
    int off_grid_lit = 0, blocks_split = 0, grid_not_blue = 0, grid_lit = 0;
    for (int ly = 0; ly < GFX_HEIGHT; ly++)
        for (int lx = 0; lx < GFX_WIDTH; lx++) {
            const uint32_t p = place.at(shot, lx, ly);
            for (int dy = 0; dy < scale; dy++)
                for (int dx = 0; dx < scale; dx++)
                    blocks_split +=
                        shot.at(place.left + lx * scale + dx, place.top + ly * scale + dy) != p;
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
    ASSERT_TRUE(find_plasma_tick(shot, place, &tick)) << "the first row is no plasma of any tick";
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS, 0);
    plasma_frame(frame.data(), tick);
    int differing = 0;
    for (int ly = 0; ly < GFX_HEIGHT; ly++)
        for (int lx = 0; lx < GFX_WIDTH; lx++)
            differing += (frame[ly * GFX_WIDTH + lx] >> 8 & 0xFFFFFFu) != place.at(shot, lx, ly);
    EXPECT_EQ(differing, 0) << "tick " << tick;
}

TEST_F(DemoWindow, ShowsPlasmaScaledThreeTimes) {
    ASSERT_NE(start_demo(), 0ul);
    const x_screenshot shot = wait_for_picture();
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    x_save_png(shot, "demo_window_plasma.png");
    expect_plasma_picture(shot, {0, 0, kScale});
}

TEST_F(DemoWindow, EscapeEndsWithStatusZero) {
    // Run where the build put its assets, so the full start-up path is exercised when they exist.
    ASSERT_NE(start_demo(BUILD_DIR), 0ul);
    // A key pressed before the first picture may go to the window SDL replaces while it sets up
    // its renderer, and be lost with it.
    wait_for_picture();
    const std::string display = "DISPLAY=" + x_.display;
    const child_result key = run_child({XDOTOOL, "key", "Escape"}, {display}, ".", 10000);
    ASSERT_EQ(key.status, 0) << key.err;
    EXPECT_EQ(demo_status(), 0) << err_;
}

TEST_F(DemoWindow, OtherKeysDoNotEndIt) {
    ASSERT_NE(start_demo(), 0ul);
    wait_for_picture();  // so that the keys reach the window that stays
    const std::string display = "DISPLAY=" + x_.display;
    ASSERT_EQ(run_child({XDOTOOL, "key", "space", "Return", "q"}, {display}, ".", 10000).status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(child_running(demo_));
}

TEST_F(DemoWindow, CloseRequestEndsWithStatusZero) {
    ASSERT_NE(start_demo(), 0ul);
    x_request_close(&x_, settled_window());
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

// The count that MARZIPAN_DEMO_FRAME_COUNT makes the demo print at exit; -1 when absent.
long frame_count(const std::string& err) {
    const size_t at = err.rfind("frames: ");
    return at == std::string::npos ? -1 : std::stol(err.substr(at + 8));
}

TEST_F(DemoWindow, WindowedScaleOneOpensACentred640x360Window) {
    ASSERT_NE(start_demo("", {"--windowed-scale", "1"}), 0ul);
    const x_screenshot shot = wait_for_picture(640, 360, 640);
    const x_geometry g = x_window_geometry(&x_, x_find_window(&x_, kTitle, 1000));
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 360);
    EXPECT_EQ(g.x, 640);
    EXPECT_EQ(g.y, 360);
    x_save_png(shot, "demo_window_scale1.png");
    expect_plasma_picture(shot, {640, 360, 1});
}

// The pacing seen from outside: the frames drawn between start and a SIGTERM sent 2 s after
// the demo was started. At 10 frames per second the loop, which starts later than the process,
// has time for 20 frames after its first; nothing the machine's load does can add one.
TEST_F(DemoWindow, TenFramesPerSecondForTwoSecondsDrawsAtMost21Frames) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_NE(start_demo("", {"--fps", "10"}, {"MARZIPAN_DEMO_FRAME_COUNT=1"}), 0ul);
    std::this_thread::sleep_until(started + std::chrono::seconds(2));
    kill(demo_.pid, SIGTERM);
    ASSERT_EQ(demo_status(), 0) << err_;
    const long frames = frame_count(err_);
    EXPECT_GE(frames, 1) << err_;
    EXPECT_LE(frames, 21);
}

struct AudioCase {
    const char* name;
    std::vector<std::string> args;
    bool opens_audio;
};
void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoAudio : public DemoWindow, public testing::WithParamInterface<AudioCase> {};

// SDL's disk driver creates its file when the device is opened: with --mute it never is.
TEST_P(DemoAudio, OpensTheDeviceUnlessMuted) {
    const std::string capture = empty_dir_ + "/audio.raw";
    ASSERT_NE(start_demo(BUILD_DIR, GetParam().args,
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture}),
              0ul);
    wait_for_picture();  // the music starts before the first frame
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(demo_.pid, SIGTERM);
    ASSERT_EQ(demo_status(), 0) << err_;
    EXPECT_EQ(std::filesystem::exists(capture), GetParam().opens_audio);
}

INSTANTIATE_TEST_SUITE_P(Sound, DemoAudio,
                         testing::Values(AudioCase{"Default", {}, true},
                                         AudioCase{"Mute", {"--mute"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The CPUs a thread of the demo may run on, from /proc: "0-1" or "0,2-3" as a list of CPUs.
std::vector<int> allowed_cpus(long pid, const std::string& tid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + tid + "/status");
    std::string line, list;
    while (std::getline(status, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0) list = line.substr(line.find(':') + 1);
    std::vector<int> cpus;
    std::stringstream ranges(list);
    for (std::string range; std::getline(ranges, range, ',');) {
        const size_t dash = range.find('-');
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int cpu = first; cpu <= last; cpu++) cpus.push_back(cpu);
    }
    return cpus;
}

struct BindingCase {
    const char* name;
    std::vector<std::string> args;
    bool bound;  // the drawing threads each on a CPU of their own
    std::vector<std::string> env = {};
    // The main thread draws band 0 and is bound; otherwise the unpaced window's drawing thread
    // does, and the main thread, which shows the frames, keeps every CPU.
    bool main_draws = true;
};
void PrintTo(const BindingCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoThreads : public DemoWindow, public testing::WithParamInterface<BindingCase> {};

// With two bands the demo binds its drawing threads, the one that draws band 0 and the band
// worker, each to a CPU of its own; its other threads (the music's among them) keep every CPU.
// One thread binds nothing.
TEST_P(DemoThreads, BindsItsTwoDrawingThreadsOnly) {
    const std::vector<int> every = allowed_cpus(getpid(), std::to_string(getpid()));
    if (every.size() < 2) GTEST_SKIP() << "fewer than 2 CPUs";
    const std::string capture = empty_dir_ + "/audio.raw";
    std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture};
    env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
    ASSERT_NE(start_demo(BUILD_DIR, GetParam().args, env), 0ul);
    wait_for_picture();
    // A few frames more, at the slowest pace among the cases, for a pool made later.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::vector<std::vector<int>> bound;
    std::vector<int> main_cpus;
    int threads = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(demo_.pid) + "/task")) {
        const std::string tid = task.path().filename();
        const std::vector<int> cpus = allowed_cpus(demo_.pid, tid);
        threads++;
        if (tid == std::to_string(demo_.pid)) main_cpus = cpus;
        if (cpus != every) bound.push_back(cpus);
    }
    kill(demo_.pid, SIGTERM);
    ASSERT_EQ(demo_status(), 0) << err_;
    // The main thread and the music's, and with two bands the band worker (SDL's own
    // framebuffer starts no GL threads of its own).
    EXPECT_GE(threads, GetParam().bound ? 3 : 2) << "the main thread, the music's, a worker";
    if (!GetParam().bound) {
        EXPECT_TRUE(bound.empty());
        return;
    }
    ASSERT_EQ(bound.size(), 2u);
    if (GetParam().main_draws)
        EXPECT_EQ(main_cpus.size(), 1u);
    else
        EXPECT_EQ(main_cpus, every);
    EXPECT_EQ(bound[0].size(), 1u);
    EXPECT_EQ(bound[1].size(), 1u);
    EXPECT_NE(bound[0], bound[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, DemoThreads,
    testing::Values(BindingCase{"TwoThreads", {}, true, {"MARZIPAN_APP_PIPELINE=0"}},
                    // Unpaced, by default: drawn on a thread beside the one that shows.
                    BindingCase{"TwoThreadsDrawnBesideThePresent", {}, true, {}, false},
                    BindingCase{"OneThread", {"--threads", "1"}, false},
                    // Paced, a frame that one thread draws in a fraction of its 200 ms (under
                    // the sanitizers too) makes no pool ...
                    BindingCase{"PacedOnOneThread", {"--fps", "5"}, false},
                    // ... unless the threads are asked for ...
                    BindingCase{"PacedWithTwoAskedFor", {"--fps", "5", "--threads", "2"}, true},
                    // ... or one thread misses frames: at 1000 frames a second a frame of
                    // the demo (over 0.5 ms on one thread) takes the pool within 8 frames.
                    BindingCase{"PacedTooFastForOneThread", {"--fps", "1000"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen larger than any whole multiple of 640x360 but 3, with a window manager, which is
// what makes fullscreen happen.
constexpr int kWide = 2048, kTall = 1152;

class DemoFullscreen : public DemoWindow {
  protected:
    x_screen screen() const override { return {kWide, kTall, true}; }
};

// Desktop fullscreen covers the screen; the picture keeps its whole scale (3), centred, with
// black around it.
TEST_F(DemoFullscreen, StartsFullscreenWithThePictureCentredAtScaleThree) {
    ASSERT_NE(start_demo("", {"--fullscreen"}), 0ul);
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, kWide, kTall, 10000));
    const int left = (kWide - 1920) / 2, top = (kTall - 1080) / 2;
    // The window manager may still be moving the window, and the window may be drawn once
    // before it is resized: wait for a frame at the final place and size.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const x_screenshot shot = wait_for_picture(left, top, 1920);
    x_save_png(shot, "demo_fullscreen.png");
    const x_geometry g = x_window_geometry(&x_, x_find_window(&x_, kTitle, 1000));
    EXPECT_EQ(g.width, kWide);
    EXPECT_EQ(g.height, kTall);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    int border_lit = 0;
    for (int y = 0; y < kTall; y++)
        for (int x = 0; x < kWide; x++) {
            const bool inside = x >= left && x < left + 1920 && y >= top && y < top + 1080;
            border_lit += !inside && shot.at(x, y) != 0;
        }
    EXPECT_EQ(border_lit, 0);
    expect_plasma_picture(shot, {left, top, kScale});
}

TEST_F(DemoFullscreen, F11AndAltEnterToggleBetweenFullscreenAndWindowed) {
    ASSERT_NE(start_demo("", {"--fullscreen", "--windowed-scale", "1"}), 0ul);
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, kWide, kTall, 10000));
    wait_for_picture((kWide - 1920) / 2, (kTall - 1080) / 2);  // running its frame loop
    press("F11");
    EXPECT_TRUE(x_wait_for_size(&x_, kTitle, 640, 360, 10000)) << "F11 did not leave fullscreen";
    press("alt+Return");
    EXPECT_TRUE(x_wait_for_size(&x_, kTitle, kWide, kTall, 10000)) << "Alt+Enter did not enter it";
    press("alt+Return");
    EXPECT_TRUE(x_wait_for_size(&x_, kTitle, 640, 360, 10000)) << "Alt+Enter did not leave it";
    press("F11");
    EXPECT_TRUE(x_wait_for_size(&x_, kTitle, kWide, kTall, 10000)) << "F11 did not enter it";
    press("F11");
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, 640, 360, 10000));
    EXPECT_TRUE(child_running(demo_)) << "a toggle key ended the demo";
    // Back in the window the picture is drawn at scale 1 again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const x_geometry g = x_window_geometry(&x_, x_find_window(&x_, kTitle, 1000));
    const x_screenshot shot = x_grab_screen(&x_);
    x_save_png(shot, "demo_fullscreen_toggled_back.png");
    expect_plasma_picture(shot, {g.x, g.y, 1});
}

// The fast present follows the window's size each frame: out of fullscreen and back in, the
// picture is drawn at the new size's scale and place.
TEST_F(DemoFullscreen, FastPresentFollowsTheToggle) {
    ASSERT_NE(start_demo("", {"--present", "fast", "--fullscreen", "--windowed-scale", "1"}), 0ul);
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, kWide, kTall, 10000));
    const int left = (kWide - 1920) / 2, top = (kTall - 1080) / 2;
    wait_for_picture(left, top);
    press("F11");
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, 640, 360, 10000)) << "F11 did not leave fullscreen";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const x_geometry g = x_window_geometry(&x_, x_find_window(&x_, kTitle, 1000));
    const x_screenshot windowed = x_grab_screen(&x_);
    x_save_png(windowed, "demo_fast_windowed.png");
    expect_plasma_picture(windowed, {g.x, g.y, 1});
    press("F11");
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, kWide, kTall, 10000)) << "F11 did not enter it";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const x_screenshot full = x_grab_screen(&x_);
    x_save_png(full, "demo_fast_fullscreen_again.png");
    expect_plasma_picture(full, {left, top, kScale});
}

TEST_F(DemoFullscreen, WindowedByDefault) {
    ASSERT_NE(start_demo(), 0ul);
    ASSERT_TRUE(x_wait_for_size(&x_, kTitle, 1920, 1080, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const x_geometry g = x_window_geometry(&x_, x_find_window(&x_, kTitle, 1000));
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1080);
}

// Every present mode, in a window and fullscreen on screens of two other sizes: the screen
// holds the capture tool's frame at the picture's scale, pixel for pixel, centred, with black
// around it. Without assets the frame is the plasma of one tick, which the screenshot tells.
struct PresentCase {
    const char* name;
    const char* mode;
    x_screen screen;
    bool fullscreen;
    int scale;  // the largest whole factor of 640x360 that fits the window
    std::vector<std::string> env = {};
};
void PrintTo(const PresentCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoPresent : public DemoWindow, public testing::WithParamInterface<PresentCase> {
  protected:
    x_screen screen() const override { return GetParam().screen; }
};

TEST_P(DemoPresent, ShowsTheCapturedFrameScaledAndCentred) {
    const PresentCase& c = GetParam();
    std::vector<std::string> args = {"--present", c.mode};
    if (c.fullscreen) args.push_back("--fullscreen");
    ASSERT_NE(start_demo("", args, c.env), 0ul);
    const int w = c.screen.width, h = c.screen.height;
    const int pw = GFX_WIDTH * c.scale, ph = GFX_HEIGHT * c.scale;
    const int left = (w - pw) / 2, top = (h - ph) / 2;
    if (c.fullscreen) {
        ASSERT_TRUE(x_wait_for_size(&x_, kTitle, w, h, 10000));
        // The window may be drawn once before the window manager has resized it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const x_screenshot shot = wait_for_picture(left, top, pw);
    x_save_png(shot, std::string("demo_present_") + c.name + ".png");
    const placement place = {left, top, c.scale};
    uint32_t tick = 0;
    ASSERT_TRUE(find_plasma_tick(shot, place, &tick)) << "the first row is no plasma of any tick";

    const child_result frame =
        run_child({CAPTURE_BINARY, "--pipe", "--frames", "1", "--start-tick", std::to_string(tick),
                   "--scale", std::to_string(c.scale), "--assets", empty_dir_},
                  {}, empty_dir_, 60000);
    ASSERT_EQ(frame.status, 0) << frame.err;
    ASSERT_EQ(frame.out.size(), static_cast<size_t>(pw) * ph * 3);
    int differing = 0, border_lit = 0, lit = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t on_screen = shot.at(x, y);
            if (x < left || x >= left + pw || y < top || y >= top + ph) {
                border_lit += on_screen != 0;
                continue;
            }
            const unsigned char* rgb = reinterpret_cast<const unsigned char*>(frame.out.data()) +
                                       (static_cast<size_t>(y - top) * pw + (x - left)) * 3;
            const uint32_t want = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
            differing += on_screen != want;
            lit += want != 0;
        }
    EXPECT_EQ(differing, 0) << "tick " << tick;
    EXPECT_EQ(border_lit, 0);
    EXPECT_GT(lit, pw * ph / 16) << "the frame is mostly black";
}

constexpr x_screen kFullHd = {1920, 1080, false};
constexpr x_screen kLargerWithWm = {2048, 1152, true};  // scale 3, a border all round
constexpr x_screen kSmallerWithWm = {1366, 768, true};  // scale 2, a border all round

INSTANTIATE_TEST_SUITE_P(
    Modes, DemoPresent,
    testing::Values(
        PresentCase{"SdlWindow", "sdl", kFullHd, false, 3},
        PresentCase{"SdlFullscreen2048", "sdl", kLargerWithWm, true, 3},
        PresentCase{"SdlFullscreen1366", "sdl", kSmallerWithWm, true, 2},
        PresentCase{"FastWindow", "fast", kFullHd, false, 3},
        PresentCase{"FastFullscreen2048", "fast", kLargerWithWm, true, 3},
        PresentCase{"FastFullscreen1366", "fast", kSmallerWithWm, true, 2},
        PresentCase{"AcceleratedWindow", "accelerated", kFullHd, false, 3},
        PresentCase{"AcceleratedFullscreen1366", "accelerated", kSmallerWithWm, true, 2},
        // The cases above are drawn beside the present (unpaced, by default); these draw and
        // show in turn.
        PresentCase{"SdlWindowDrawnInTurn", "sdl", kFullHd, false, 3, {"MARZIPAN_APP_PIPELINE=0"}},
        PresentCase{
            "FastWindowDrawnInTurn", "fast", kFullHd, false, 3, {"MARZIPAN_APP_PIPELINE=0"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoDisplayCase {
    const char* name;
    const char* binary;
    std::string cwd;
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

// Over ssh without X forwarding SDL would fall back to its offscreen driver and run unseen:
// instead one line and status 255, before any audio device is opened.
TEST_P(NoDisplay, PrintsOneLineAndExits255BeforeOpeningAudio) {
    const std::string dir = make_temp_dir();
    std::vector<std::string> env = demo_environment();
    env.insert(env.end(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=disk",
                           "SDL_DISKAUDIOFILE=" + dir + "/audio.raw"});
    const auto started = std::chrono::steady_clock::now();
    const child_result r = run_child({GetParam().binary}, env, GetParam().cwd, 20000);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const bool opened_audio = std::filesystem::exists(dir + "/audio.raw");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_EQ(r.out,
              "error initializing SDL: no display available (set DISPLAY, or SDL_VIDEODRIVER to "
              "choose a driver)\n");
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_FALSE(opened_audio);
}

INSTANTIATE_TEST_SUITE_P(Programs, NoDisplay,
                         testing::Values(NoDisplayCase{"demo", DEMO_BINARY, BUILD_DIR},
                                         NoDisplayCase{"gallery", GALLERY_BINARY, BUILD_DIR}),
                         [](const auto& info) { return std::string(info.param.name); });

// Headless runs that ask for the offscreen driver by name keep working.
TEST(DemoStartup, OffscreenDriverByNameRuns) {
    const std::string dir = make_temp_dir();
    std::vector<std::string> env = demo_environment();
    env.insert(env.end(), {"DISPLAY", "SDL_VIDEODRIVER=offscreen", "MARZIPAN_DEMO_FRAME_COUNT=1"});
    child_process demo = start_child({DEMO_BINARY}, env, dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const bool running = child_running(demo);
    kill(demo.pid, SIGTERM);
    const int status = wait_child(&demo, 20000);
    const std::string out = read_file(demo.out_path), err = read_file(demo.err_path);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(running) << out << err;
    EXPECT_EQ(status, 0) << out << err;
    EXPECT_GT(frame_count(err), 0) << err;
}
}  // namespace
