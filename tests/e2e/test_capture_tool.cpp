// The real capture binary: the files it writes, their content, and how it refuses bad input.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "frame.h"
#include "scroller.h"

namespace fs = std::filesystem;

namespace {
class CaptureTool : public testing::Test {
  protected:
    void SetUp() override { dir_ = make_temp_dir(); }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs capture in an empty working directory (no assets) with the given arguments.
    child_result capture(std::vector<std::string> args) {
        args.insert(args.begin(), CAPTURE_BINARY);
        return run_child(args, {}, dir_, 60000);
    }
    std::vector<std::string> files(const std::string& sub) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ + "/" + sub))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir_;
};

// The frame the demo draws as frame `k` of a run, with the given tick count, without assets.
std::vector<uint32_t> demo_frame_number(int k, uint32_t tick_of_k) {
    demo_timeline tl;
    for (int i = 1; i < k; i++) demo_frame(pixels, &tl, 0);
    demo_frame(pixels, &tl, tick_of_k);
    return std::vector<uint32_t>(pixels, pixels + GFX_FRAME_PIXELS);
}

TEST_F(CaptureTool, WritesSelectedFramesAsPngAndRaw) {
    const child_result r = capture({"--frames", "12", "--only", "3,12", "--raw", "--out", "shots"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files("shots"), (std::vector<std::string>{"frame_00003.png", "frame_00003.rgba",
                                                        "frame_00012.png", "frame_00012.rgba"}));
    EXPECT_EQ(fs::file_size(dir_ + "/shots/frame_00003.rgba"), 921600u);
}

TEST_F(CaptureTool, DefaultWritesOnlyTheLastFramePngIntoWorkingDirectory) {
    ASSERT_EQ(capture({"--frames", "2"}).status, 0);
    EXPECT_EQ(files(""), std::vector<std::string>{"frame_00002.png"});
}

TEST_F(CaptureTool, EveryKthFrame) {
    ASSERT_EQ(capture({"--frames", "7", "--every", "3", "--out", "o"}).status, 0);
    EXPECT_EQ(files("o"), (std::vector<std::string>{"frame_00003.png", "frame_00006.png"}));
}

// Frame k is drawn with tick T + (k-1)*D after k-1 frames of timeline, and its raw file holds
// exactly the demo's pixels; the PNG holds their red, green and blue bytes.
TEST_F(CaptureTool, FilesHoldTheDemosFrame) {
    const child_result r = capture(
        {"--frames", "4", "--start-tick", "1000", "--tick-step", "250", "--raw", "--out", "o"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint32_t> raw = read_raw(dir_ + "/o/frame_00004.rgba");
    ASSERT_EQ(raw.size(), static_cast<size_t>(GFX_FRAME_PIXELS));
    EXPECT_TRUE(raw == demo_frame_number(4, 1750)) << "not the demo's frame 4 at tick 1750";

    int w = 0, h = 0, channels = 0;
    unsigned char* png = stbi_load((dir_ + "/o/frame_00004.png").c_str(), &w, &h, &channels, 0);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, GFX_WIDTH);
    EXPECT_EQ(h, GFX_HEIGHT);
    EXPECT_EQ(channels, 3);
    int differing = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++)
        for (int c = 0; c < 3; c++)
            differing += png[3 * i + c] != static_cast<uint8_t>(raw[i] >> (24 - 8 * c));
    stbi_image_free(png);
    EXPECT_EQ(differing, 0);
}

// Frame 30 of a run from tick 5000 in steps of 16 ms, drawn here after loading the build's
// assets the way the tool loads them.
std::vector<uint32_t> thirtieth_frame_with_assets() {
    const fs::path here = fs::current_path();
    fs::current_path(BUILD_DIR);
    demo_load_assets();
    fs::current_path(here);
    demo_timeline tl;
    scrlval = 0.0;  // as in a fresh process, whichever tests ran before in this one
    for (uint32_t k = 1; k <= 30; k++) demo_frame(pixels, &tl, 5000 + (k - 1) * 16);
    return std::vector<uint32_t>(pixels, pixels + GFX_FRAME_PIXELS);
}

// With the build's assets in its working directory the tool draws the scenes: its frame equals
// the demo's frame drawn here after loading the same assets the same way.
TEST_F(CaptureTool, LoadsTheAssetsOfItsWorkingDirectory) {
    if (!fs::is_directory(std::string(BUILD_DIR) + "/assets")) GTEST_SKIP() << "no assets built";
    const child_result r = run_child(
        {CAPTURE_BINARY, "--frames", "30", "--start-tick", "5000", "--raw", "--out", dir_}, {},
        BUILD_DIR, 60000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "every asset is there";
    const std::vector<uint32_t> raw = read_raw(dir_ + "/frame_00030.rgba");
    EXPECT_TRUE(raw == thirtieth_frame_with_assets());
}

// The tool's frames are the same whatever number of threads draws them: here one and four, each
// against the frame drawn in this process on one thread.
TEST_F(CaptureTool, ThreadCountsDrawTheSameFrames) {
    if (!fs::is_directory(std::string(BUILD_DIR) + "/assets")) GTEST_SKIP() << "no assets built";
    const fs::path here = fs::current_path();
    fs::current_path(BUILD_DIR);
    demo_load_assets();
    fs::current_path(here);
    demo_set_threads(1);
    demo_timeline tl;
    scrlval = 0.0;  // as in a fresh process
    for (uint32_t k = 1; k <= 40; k++) demo_frame(pixels, &tl, 9000 + (k - 1) * 16);
    demo_set_threads(2);
    const std::vector<uint32_t> one(pixels, pixels + GFX_FRAME_PIXELS);
    for (const char* threads : {"1", "4"}) {
        const child_result r = run_child({CAPTURE_BINARY, "--frames", "40", "--start-tick", "9000",
                                          "--threads", threads, "--raw", "--out", dir_},
                                         {}, BUILD_DIR, 60000);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read_raw(dir_ + "/frame_00040.rgba") == one) << threads << " threads";
    }
}

TEST_F(CaptureTool, ProgressBarOnStandardErrorForLongRuns) {
    const child_result r = capture({"--frames", "400", "--tick-step", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("400/400 frames"), std::string::npos) << r.err;
    EXPECT_EQ(capture({"--frames", "20", "--assets", std::string(BUILD_DIR) + "/assets"}).err, "");
}

TEST_F(CaptureTool, HelpOnStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        const child_result r = capture({"--frames", "3", help, "--bogus"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("--frames N"), std::string::npos);
        // The one line that feeds a pipe into FFmpeg.
        EXPECT_NE(r.out.find("capture --pipe --fps 60 | ffmpeg -f rawvideo -pix_fmt rgb24 -s "
                             "1920x1080 -r 60 -i -"),
                  std::string::npos);
        EXPECT_NE(r.out.find("yuv420p keeps colour at half resolution"), std::string::npos);
        EXPECT_TRUE(files("").empty());
    }
}

// Assets from another directory: the same frames as with the assets in the working directory,
// and relative output paths still relative to the working directory.
TEST_F(CaptureTool, AssetsFromAnotherDirectory) {
    if (!fs::is_directory(std::string(BUILD_DIR) + "/assets")) GTEST_SKIP() << "no assets built";
    const child_result r = capture({"--frames", "30", "--start-tick", "5000", "--raw", "--out",
                                    "shots", "--assets", std::string(BUILD_DIR) + "/assets"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files(""), std::vector<std::string>{"shots"});
    EXPECT_TRUE(read_raw(dir_ + "/shots/frame_00030.rgba") == thirtieth_frame_with_assets());
}

// One line on standard error for each asset file the frames go without, in loading order; the
// demo's own import failure stays on standard output; the frames are still written.
TEST_F(CaptureTool, NamesEachMissingOrBrokenAsset) {
    if (!fs::is_directory(std::string(BUILD_DIR) + "/assets")) GTEST_SKIP() << "no assets built";
    fs::create_directories(dir_ + "/a");
    for (const char* name : {"quillon_cake.obj", "mowl_cake.obj", "purplehaj.obj", "crtscr.obj",
                             "jarig_1.png", "crtscr2.obj", "marzipan.wav"})
        fs::create_symlink(std::string(BUILD_DIR) + "/assets/" + name, dir_ + "/a/" + name);
    std::ofstream(dir_ + "/a/jarig_2.png") << "not a picture";
    fs::create_directories(dir_ + "/a/coolepicfont.png");  // a directory where the font should be
    const child_result r = capture({"--frames", "2", "--assets", "a"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "capture: a/crt.obj: missing\n"
              "capture: a/jarig_2.png: cannot be loaded\n"
              "capture: a/coolepicfont.png: cannot be loaded\n");
    EXPECT_EQ(r.out.rfind("obj import failed: ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_EQ(files(""), (std::vector<std::string>{"a", "frame_00002.png"}));
}

// FIFOs where the monitor's model, the font sheet and the music should be: the loaders refuse
// them at once instead of waiting in open for a writer, and the frames are written.
TEST_F(CaptureTool, AssetsThatAreFifosAreRefusedWithoutBlocking) {
    if (!fs::is_directory(std::string(BUILD_DIR) + "/assets")) GTEST_SKIP() << "no assets built";
    fs::create_directories(dir_ + "/a");
    for (const char* name : {"quillon_cake.obj", "mowl_cake.obj", "purplehaj.obj", "crtscr.obj",
                             "jarig_1.png", "crtscr2.obj", "jarig_2.png"})
        fs::create_symlink(std::string(BUILD_DIR) + "/assets/" + name, dir_ + "/a/" + name);
    for (const char* name : {"crt.obj", "coolepicfont.png", "marzipan.wav"})
        ASSERT_EQ(mkfifo((dir_ + "/a/" + name).c_str(), 0600), 0) << name;
    const child_result r = capture({"--frames", "2", "--assets", "a"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "capture: a/crt.obj: cannot be loaded\n"
              "capture: a/coolepicfont.png: cannot be loaded\n");
    EXPECT_EQ(r.out.rfind("obj import failed: ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// With no asset directory at all each of the nine files gets its line.
TEST_F(CaptureTool, RunsWithoutAssets) {
    const child_result r = capture({"--frames", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 9) << r.err;
    EXPECT_NE(r.err.find("capture: assets/quillon_cake.obj: missing\n"), std::string::npos);
    EXPECT_NE(r.err.find("capture: assets/coolepicfont.png: missing\n"), std::string::npos);
    EXPECT_EQ(files(""), std::vector<std::string>{"frame_00001.png"});
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

class CaptureRefusal : public CaptureTool, public testing::WithParamInterface<RefusalCase> {};

// One line on standard error, a non-zero status, nothing drawn or written.
TEST_P(CaptureRefusal, OneLineAndNothingWritten) {
    std::ofstream(dir_ + "/plainfile") << "x";
    const child_result r = capture(GetParam().args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "") << "assets were loaded before the refusal";
    EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(files(""), std::vector<std::string>{"plainfile"});
}

const RefusalCase kRefusals[] = {
    {"UnknownOption", {"--colour"}, "unknown option"},
    {"MissingValue", {"--frames"}, "needs a value"},
    {"NotNumeric", {"--frames", "x"}, "not a whole number"},
    {"ZeroFrames", {"--frames", "0"}, "at least 1"},
    {"FrameOutOfRange", {"--frames", "2", "--only", "3"}, "not in 1..2"},
    {"OnlyAndEvery", {"--only", "1", "--every", "1"}, "exclude each other"},
    {"OutUnderAFile", {"--out", "plainfile/sub"}, "cannot create directory"},
    {"OutIsAFile", {"--out", "plainfile"}, "cannot create directory"},
    {"OutUnwritable", {"--out", "/proc/self"}, "cannot write to directory"},
    {"AssetsMissing", {"--assets", "nowhere"}, "option --assets: no directory 'nowhere'"},
    {"AssetsIsAFile", {"--assets", "plainfile"}, "no directory 'plainfile'"},
    {"MalformedNumber", {"--frames", "12x"}, "'12x' is not a whole number"},
    {"OutOfRange", {"--frames", "99999999999"}, "'99999999999'"},
};

INSTANTIATE_TEST_SUITE_P(Table, CaptureRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
