// Recordings through the app layer, run as a user runs them: the demo's own binary recording in
// step with the clock, its music from the same moment, and the pipe's reader going away.
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture_fixture.h"
#include "media_file.h"
#include "record_audio.h"

namespace {
using namespace capture_test;

class AppRecording : public CaptureRun {
  protected:
    child_result demo(std::vector<std::string> args) {
        args.insert(args.begin(), DEMO_BINARY);
        return run_child(args, {}, dir_, 300000);
    }
};

// The demo recorded at 30 fps from 30 s: picture k is, bit for bit, the single frame that
// capture draws with the same tick count and timeline step (30000 + floor(1000 k / 30) ms,
// step 1800 + 2k: one step per frame from frame 1, so frame 1801 + 2k).
TEST_F(AppRecording, DemoAt30FpsFrom30SecondsEqualsTheSingleFrames) {
    constexpr int kFrames = 4;
    const child_result r =
        demo({"--video", "from30.mkv", "--lossless", "--scale", "1", "--fps", "30", "--from", "30",
              "--frames", std::to_string(kFrames), "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<decoded_picture> pictures = decode_pictures(path("from30.mkv"));
    ASSERT_EQ(pictures.size(), static_cast<size_t>(kFrames));
    for (int k : {0, 3}) {
        const uint32_t ticks = 30000 + 1000 * k / 30;
        const uint32_t frame = 1800 + 2 * k + 1;
        const std::string out = "single" + std::to_string(k);
        const child_result one =
            capture({"--frames", std::to_string(frame), "--start-tick", std::to_string(ticks),
                     "--tick-step", "0", "--raw", "--out", out, "--assets", build_assets()});
        ASSERT_EQ(one.status, 0) << one.err;
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05u.rgba", frame);
        const std::vector<uint32_t> single = read_raw(path(out) + name);
        ASSERT_EQ(single.size(), static_cast<size_t>(GFX_FRAME_PIXELS));
        const std::vector<uint8_t>& bgr = pictures[k].data;
        ASSERT_EQ(bgr.size(), static_cast<size_t>(GFX_FRAME_PIXELS) * 4);
        int differing = 0;
        for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
            const uint32_t p = single[i];
            differing += bgr[4 * i] != (p >> 8 & 0xFF) || bgr[4 * i + 1] != (p >> 16 & 0xFF) ||
                         bgr[4 * i + 2] != (p >> 24);
        }
        EXPECT_EQ(differing, 0) << "picture " << k << " against frame " << frame;
    }
}

// --from 1.5: the sound starts 1.5 s into the music, sample for sample.
TEST_F(AppRecording, FromStartsTheMusicAtTheSameMoment) {
    const child_result r = demo({"--video", "m.mkv", "--lossless", "--scale", "1", "--fps", "30",
                                 "--from", "1.5", "--frames", "15", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int16_t> sound = decode_pcm16(path("m.mkv"));
    ASSERT_EQ(sound.size(), 2u * 22050);  // 15 frames at 30 fps: half a second
    const std::string wav = build_assets() + "/marzipan.wav";
    const music_file music = music_inspect(wav);
    ASSERT_EQ(music.status, music_status::ok);
    music_reader reader;
    ASSERT_TRUE(music_open(wav, music.info, &reader));
    std::vector<int16_t> want(sound.size());
    ASSERT_TRUE(music_mix(&reader, 66150, want.size() / 2, want.data()));
    music_close(&reader);
    EXPECT_TRUE(sound == want) << "the sound is not the music from 1.5 s on";
    std::vector<int16_t> from_start(sound.size());
    ASSERT_TRUE(music_open(wav, music.info, &reader));
    ASSERT_TRUE(music_mix(&reader, 0, from_start.size() / 2, from_start.data()));
    music_close(&reader);
    EXPECT_FALSE(sound == from_start);
}

// Started from a directory without assets, the demo finds the build's assets beside it: its
// frame at 1 s is the one drawn here from those assets, and nothing is printed.
TEST_F(AppRecording, DemoFindsItsAssetsFromAnotherDirectory) {
    const child_result r = demo({"--png", "at1.png", "--at", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    load_build_assets();
    const std::vector<uint32_t> want = demo_frames(1, 60, 1000)[0];
    int w = 0, h = 0, channels = 0;
    uint8_t* rgb = stbi_load(path("at1.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(w, GFX_WIDTH);
    ASSERT_EQ(h, GFX_HEIGHT);
    int differing = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++)
        differing += rgb[3 * i] != (want[i] >> 24) || rgb[3 * i + 1] != (want[i] >> 16 & 0xFF) ||
                     rgb[3 * i + 2] != (want[i] >> 8 & 0xFF);
    stbi_image_free(rgb);
    EXPECT_EQ(differing, 0);
}

// A demo with no assets anywhere near (the binary copied away from the build) says so in one
// line and still draws its frame.
TEST_F(AppRecording, DemoWithoutAssetsSaysSoInOneLine) {
    fs::create_directories(path("bin"));
    fs::copy_file(DEMO_BINARY, path("bin/demo"));
    const child_result r = run_child({path("bin/demo"), "--png", "f.png"}, {}, dir_, 60000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "demo: no directory 'assets' here or beside the program; give --assets DIR\n");
    EXPECT_GT(fs::file_size(path("f.png")), 0u);
}

// Killed while its loaders wait (a FIFO where a model should be), even by SIGKILL, capture
// leaves nothing in the temporary directory: the assets are read where they are, with no
// staging directory. (A loader that refuses FIFOs lets the run finish first, with status 0.)
TEST_F(AppRecording, CaptureKilledWhileLoadingLeavesNoTemporaryDirectory) {
    const std::string assets = asset_copy("assets_with_fifo", {"crt.obj"});
    ASSERT_EQ(mkfifo((assets + "/crt.obj").c_str(), 0600), 0);
    fs::create_directories(path("tmp"));
    child_process c =
        start_child({CAPTURE_BINARY, "--assets", assets, "--frames", "1", "--out", path("out")},
                    {"TMPDIR=" + path("tmp")}, dir_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(c.pid, SIGKILL);
    const int status = wait_child(&c, 30000);
    EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status << read_file(c.err_path);
    EXPECT_TRUE(fs::is_empty(path("tmp")));
    std::remove(c.out_path.c_str());
    std::remove(c.err_path.c_str());
}

// A finished recording replaces a file of its name, and no other name is left behind.
TEST_F(AppRecording, ReplacesAnOlderFileOfItsName) {
    { std::ofstream(path("over.mp4")) << "an older file"; }
    const child_result r = demo({"--video", "over.mp4", "--frames", "3", "--scale", "1",
                                 "--no-audio", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"over.mp4"});
    EXPECT_EQ(decode_pictures(path("over.mp4")).size(), 3u);
}

struct PipeCase {
    const char* name;
    const char* program;  // "capture" or "demo"
    const char* frames;   // above 300: the progress bar is on when the reader goes
};

class ClosedPipe : public AppRecording, public testing::WithParamInterface<PipeCase> {};

// The reader of --pipe goes away (head): one line saying so, on a line of its own after the
// progress bar, and status 1, not a silent death by SIGPIPE.
TEST_P(ClosedPipe, EndsWithOneLineAndStatus1) {
    const PipeCase& c = GetParam();
    const std::string binary = std::string(c.program) == "demo" ? DEMO_BINARY : CAPTURE_BINARY;
    const std::string command = binary + " --pipe --scale 1 --frames " + c.frames + " --assets " +
                                build_assets() + " 2>" + path("err") +
                                " | head -c 1000000 >/dev/null; echo ${PIPESTATUS[0]}";
    const child_result r = run_child({"/bin/bash", "-c", command}, {}, dir_, 120000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    const std::string err = read_file(path("err"));
    const std::string line = std::string(c.program) + ": cannot write to standard output: ";
    const size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_TRUE(at == 0 || err[at - 1] == '\n') << "the message shares the bar's line: " << err;
    EXPECT_EQ(err.find('\n', at), err.size() - 1) << "more after the message: " << err;
    EXPECT_NE(err.find("Broken pipe", at), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedPipe,
                         testing::Values(PipeCase{"CaptureShortRun", "capture", "50"},
                                         PipeCase{"CaptureWithProgressBar", "capture", "2000"},
                                         PipeCase{"DemoWithProgressBar", "demo", "2000"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
