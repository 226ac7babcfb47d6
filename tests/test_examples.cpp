// The hello_* examples run as a user runs them: headless with --png, where each frame must equal
// its committed picture bit for bit (the pictures the README shows); their command lines; and
// live, in a window of a private X server.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "media_file.h"
#include "x_session.h"
#include <marzipan/gfx.h>

namespace {

std::vector<std::string> example_names() {
    std::vector<std::string> names = {"hello_shapes", "hello_mesh",  "hello_texture", "hello_app",
                                      "hello_text",   "hello_blend", "hello_rotozoom"};
#ifdef HAVE_HELLO_VIDEO
    names.push_back("hello_video");
#endif
    return names;
}

std::string executable(const std::string& name) {
    return std::string(EXAMPLES_DIR) + "/" + name;
}

// Under the sanitizers: the leaks SDL keeps until exit suppressed, and SDL's software renderer
// on its X11 framebuffer in place of Mesa's software GL driver, which leaks and is unloaded
// before LeakSanitizer reports.
std::vector<std::string> environment() {
    std::vector<std::string> env = {std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS};
#ifdef SANITIZED_EXAMPLES
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    env.push_back("SDL_RENDER_DRIVER=software");
#endif
    return env;
}

struct rgb_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

rgb_picture load_rgb(const std::string& path) {
    rgb_picture p;
    int channels = 0;
    if (uint8_t* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3)) {
        p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

// The expected picture dimmed, with every differing pixel in bright red; returns the count.
int write_diff(const rgb_picture& want, const rgb_picture& got, const std::string& path) {
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    int differing = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        const uint8_t* a = &want.rgb[3 * i];
        const uint8_t* b = &got.rgb[3 * i];
        const bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        differing += !same;
        frame[i] =
            same ? uint32_t(a[0] / 4) << 24 | uint32_t(a[1] / 4) << 16 | uint32_t(a[2] / 4) << 8
                 : 0xFF000000u;
    }
    gfx_save_png(path.c_str(), frame.data());
    return differing;
}

class Example : public testing::TestWithParam<std::string> {};

// MARZIPAN_UPDATE_EXPECTED=1 writes the frames over the committed pictures instead; look at them
// before committing.
TEST_P(Example, HeadlessFrameEqualsTheCommittedPicture) {
    const std::string name = GetParam();
    const std::string dir = make_temp_dir();
    const std::string png = dir + "/" + name + ".png";
    const child_result r = run_child({executable(name), "--png", png}, environment(), dir, 60000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string expected_path = std::string(EXPECTED_DIR) + "/" + name + ".png";
    if (const char* update = std::getenv("MARZIPAN_UPDATE_EXPECTED"); update && *update == '1') {
        std::filesystem::copy_file(png, expected_path,
                                   std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << expected_path;
    }
    const rgb_picture want = load_rgb(expected_path), got = load_rgb(png);
    ASSERT_EQ(want.width, GFX_WIDTH) << expected_path;
    ASSERT_EQ(want.height, GFX_HEIGHT);
    ASSERT_EQ(got.width, GFX_WIDTH) << png;
    ASSERT_EQ(got.height, GFX_HEIGHT);
    if (want.rgb != got.rgb) {
        const std::string diff = name + "_diff.png";
        std::filesystem::copy_file(png, name + "_actual.png",
                                   std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << write_diff(want, got, diff) << " pixels differ from " << expected_path
                      << "; see " << diff << " and " << name << "_actual.png in the test directory";
    }
    std::filesystem::remove_all(dir);
}

// ---- Command lines ----------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out_starts;  // standard output's start; null: nothing on it
    bool one_error_line;     // exactly one line on standard error, naming --help
};

class ExampleCommandLine : public testing::TestWithParam<std::tuple<std::string, CommandCase>> {};

TEST_P(ExampleCommandLine, AnswersAsDocumented) {
    const auto& [name, c] = GetParam();
    std::vector<std::string> argv = {executable(name)};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string dir = make_temp_dir();
    const child_result r = run_child(argv, environment(), dir, 20000);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out_starts)
        EXPECT_EQ(r.out.rfind(std::string(c.out_starts) + name, 0), 0u) << r.out;
    else
        EXPECT_EQ(r.out, "");
    if (c.one_error_line) {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("(try --help)"), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));  // no PNG from a refused command line
    std::filesystem::remove_all(dir);
}

const CommandCase kCommands[] = {
    {"help", {"--help"}, 0, "usage: ", false},
    {"short_help", {"-h"}, 0, "usage: ", false},
    {"unknown_option", {"--bogus"}, 2, nullptr, true},
    {"stray_argument", {"out.png"}, 2, nullptr, true},
    {"png_without_file", {"--png"}, 2, nullptr, true},
    {"ticks_not_a_number", {"--png", "x.png", "--ticks", "1e3"}, 2, nullptr, true},
    {"ticks_negative", {"--png", "x.png", "--ticks", "-5"}, 2, nullptr, true},
    {"ticks_without_png", {"--ticks", "1500"}, 2, nullptr, true},
};

// ---- Live, in a window ------------------------------------------------------------------------

class ExampleWindow : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x_start(&x_, &error)) << error;
    }
    void TearDown() override {
        if (child_.pid > 0) wait_child(&child_, 1);  // kills it if a test left it running
        x_stop(&x_);
    }
    x_session x_;
    child_process child_;
};

// The window carries the program's name, 1280 x 720 (the frame scaled twice), and shows the
// example's frames: mostly its background colour with something drawn on it. Closing it ends the
// program with status 0.
TEST_P(ExampleWindow, ShowsItsFramesAndClosesCleanly) {
    const std::string name = GetParam();
    std::vector<std::string> env = environment();
    env.push_back("DISPLAY=" + x_.display);
    const std::string dir = make_temp_dir();
    child_ = start_child({executable(name)}, env, dir);
    // Generous: the first GL start on a fresh machine builds Mesa's shader cache.
    ASSERT_NE(x_find_window(&x_, name, 60000), 0ul) << "no window titled " << name;
    // SDL may replace the first window by another of the same title while it sets up its
    // framebuffer: the size is read from the window that settles.
    x_wait_for_size(&x_, name, 2 * GFX_WIDTH, 2 * GFX_HEIGHT, 10000);
    const x_geometry g = x_window_geometry(&x_, x_find_window(&x_, name, 1000));
    EXPECT_EQ(g.width, 2 * GFX_WIDTH);
    EXPECT_EQ(g.height, 2 * GFX_HEIGHT);

    constexpr uint32_t kBackground = 0x1B1030;
    size_t background = 0, other = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const x_screenshot shot = x_grab(&x_, g.x, g.y, g.width, g.height);
        background = std::count(shot.rgb.begin(), shot.rgb.end(), kBackground);
        other = shot.rgb.size() - background;
        if (background > shot.rgb.size() / 4 && other > shot.rgb.size() / 50) {
            x_save_png(shot, name + "_window.png");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(background, size_t(g.width) * g.height / 4);
    EXPECT_GT(other, size_t(g.width) * g.height / 50);

    // Looked up again: SDL may have replaced the first window by another of the same title while
    // it set up its framebuffer, and a close request to the old one would go nowhere.
    x_request_close(&x_, x_find_window(&x_, name, 5000));
    EXPECT_EQ(wait_child(&child_, 30000), 0) << read_file(child_.err_path);
    std::filesystem::remove_all(dir);
}

// hello_app's recording: its frames at 1920x1080, 60 fps, with its music as AAC, the file
// complete under its name and nothing else left.
TEST(HelloApp, RecordsItsFramesWithItsMusic) {
    const std::string dir = make_temp_dir();
    const child_result r =
        run_child({executable("hello_app"), "--video", "hello.mp4", "--seconds", "0.5"},
                  environment(), dir, 120000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const media_info info = probe_media(dir + "/hello.mp4");
    ASSERT_TRUE(info.opened);
    const media_stream* video = info.find("video");
    const media_stream* audio = info.find("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr) << "no music in the recording";
    EXPECT_EQ(video->width, 1920);
    EXPECT_EQ(video->height, 1080);
    EXPECT_EQ(video->frame_rate_num, 60);
    EXPECT_EQ(video->frame_rate_den, 1);
    EXPECT_EQ(decode_pictures(dir + "/hello.mp4").size(), 30u);
    EXPECT_EQ(audio->codec, "aac");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"hello.mp4"});
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, testing::ValuesIn(example_names()),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Examples, ExampleCommandLine,
                         testing::Combine(testing::ValuesIn(example_names()),
                                          testing::ValuesIn(kCommands)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(Examples, ExampleWindow, testing::ValuesIn(example_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
