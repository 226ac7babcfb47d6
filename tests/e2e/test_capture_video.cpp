// The real capture binary recording video files and raw frames: what the files hold when read
// back through FFmpeg's libraries, and how a recording ends when it cannot finish.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "capture_fixture.h"
#include "media_file.h"

namespace {
using namespace capture_test;

class CaptureVideo : public CaptureRun {
  protected:
    static void SetUpTestSuite() { load_build_assets(); }
};

struct LosslessCase {
    const char* name;
    int scale;
    uint32_t fps, frames, start;
};

class LosslessRecording : public CaptureVideo, public testing::WithParamInterface<LosslessCase> {};

// Every decoded picture equals the frame the demo draws, enlarged, bit for bit; the pictures
// come in order with Matroska's millisecond time stamps of frame k / F.
TEST_P(LosslessRecording, DecodesToTheDrawnFramesBitForBit) {
    const LosslessCase& c = GetParam();
    const child_result r =
        capture({"--video", "out.mkv", "--lossless", "--scale", std::to_string(c.scale), "--fps",
                 std::to_string(c.fps), "--frames", std::to_string(c.frames), "--start-tick",
                 std::to_string(c.start), "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), std::vector<std::string>{"out.mkv"});

    const media_info info = probe_media(path("out.mkv"));
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.container, "matroska,webm");
    const media_stream* video = info.find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "ffv1");
    const int width = GFX_WIDTH * c.scale, height = GFX_HEIGHT * c.scale;
    EXPECT_EQ(video->width, width);
    EXPECT_EQ(video->height, height);
    EXPECT_EQ(video->frame_rate_num * 1.0 / video->frame_rate_den, c.fps);

    const std::vector<decoded_picture> pictures = decode_pictures(path("out.mkv"));
    ASSERT_EQ(pictures.size(), c.frames);
    const auto drawn = demo_frames(c.frames, c.fps, c.start);
    for (uint32_t k = 0; k < c.frames; k++) {
        EXPECT_EQ(pictures[k].pts, std::llround(k * 1000.0 / c.fps)) << "picture " << k;
        ASSERT_EQ(pictures[k].data.size(), static_cast<size_t>(width) * height * 4);
        int differing = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                uint8_t rgb[3];
                scaled_rgb(drawn[k], c.scale, x, y, rgb);
                const uint8_t* bgr = &pictures[k].data[(static_cast<size_t>(y) * width + x) * 4];
                differing += bgr[0] != rgb[2] || bgr[1] != rgb[1] || bgr[2] != rgb[0];
            }
        EXPECT_EQ(differing, 0) << "picture " << k << " differs from frame " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, LosslessRecording,
                         testing::Values(LosslessCase{"Scale1At60", 1, 60, 24, 0},
                                         LosslessCase{"Scale2At25AcrossTheClockWrap", 2, 25, 12,
                                                      4294966900u},
                                         LosslessCase{"Scale3At7", 3, 7, 8, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ContainerCase {
    const char* name;
    const char* file;
    const char* container;
    double video_start;  // seconds
};

class CompressedRecording : public CaptureVideo,
                            public testing::WithParamInterface<ContainerCase> {};

// What a prober sees: H.264 yuv420p at 1920x1080 and 60 fps, AAC at 44.1 kHz stereo, both as
// long as the recording, and a file with the mode of any new file.
TEST_P(CompressedRecording, HasTheStreamsAPlayerNeeds) {
    const ContainerCase& c = GetParam();
    const child_result r =
        capture({"--video", c.file, "--frames", "30", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), std::vector<std::string>{c.file});
    struct stat st {};
    ASSERT_EQ(stat(path(c.file).c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    const media_info info = probe_media(path(c.file));
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.container, c.container);
    ASSERT_EQ(info.streams.size(), 2u);
    const media_stream* video = info.find("video");
    const media_stream* audio = info.find("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->pixel_format, "yuv420p");
    EXPECT_EQ(video->width, 1920);
    EXPECT_EQ(video->height, 1080);
    EXPECT_EQ(video->frame_rate_num, 60);
    EXPECT_EQ(video->frame_rate_den, 1);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_EQ(audio->sample_rate, 44100);
    EXPECT_EQ(audio->channels, 2);

    const std::vector<decoded_picture> pictures = decode_pictures(path(c.file));
    ASSERT_EQ(pictures.size(), 30u);
    // Matroska cannot start the AAC encoder's priming before zero: the video starts when the
    // music does, 1024 samples (23 ms) in. MP4 says so in an edit list and starts at zero.
    const double tick = video->time_base_num * 1.0 / video->time_base_den;
    const double start = pictures[0].pts * tick;
    EXPECT_NEAR(start, c.video_start, 0.0006);
    for (size_t k = 0; k < pictures.size(); k++)
        EXPECT_NEAR(pictures[k].pts * tick - start, k / 60.0, 0.0006) << "picture " << k;
    // Both streams end together: the video half a second after its start, the sound (decoded
    // from zero, priming included where the container keeps it) within 25 ms of that.
    const double video_end = video->duration > 0 ? video->duration : info.duration;
    EXPECT_NEAR(video_end - start, 0.5, 1 / 60.0);
    EXPECT_NEAR(count_sound_frames(path(c.file)) / 44100.0, video_end, 0.025);
    if (audio->duration > 0) {
        EXPECT_NEAR(audio->duration, video_end, 0.025);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, CompressedRecording,
    testing::Values(ContainerCase{"Mp4", "demo.mp4", "mov,mp4,m4a,3gp,3g2,mj2", 0},
                    ContainerCase{"Matroska", "demo.mkv", "matroska,webm", 0.023}),
    [](const auto& info) { return std::string(info.param.name); });

// MP4 counts video time in frames: time base 1/F, frame k at k - 1.
TEST_F(CaptureVideo, Mp4TimeBaseIsOneFrame) {
    const child_result r = capture({"--video", "a.mp4", "--fps", "24", "--frames", "10", "--scale",
                                    "1", "--no-audio", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    const media_info info = probe_media(path("a.mp4"));
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].time_base_num, 1);
    EXPECT_EQ(info.streams[0].time_base_den, 24);
    const std::vector<decoded_picture> pictures = decode_pictures(path("a.mp4"));
    ASSERT_EQ(pictures.size(), 10u);
    for (size_t k = 0; k < pictures.size(); k++) EXPECT_EQ(pictures[k].pts, int64_t(k));
}

// The H.264 picture is the drawn frame within the loss of compression: each plane against the
// BT.709 values of the drawn frame, enlarged (chroma from each 2x2 block's mean). A channel
// swap, a lost alpha-0 pixel, a shifted or a wrong frame would not come close.
TEST_F(CaptureVideo, CompressedPictureShowsTheDrawnFrame) {
    const child_result r = capture({"--video", "c.mp4", "--frames", "3", "--scale", "2",
                                    "--start-tick", "2000", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<decoded_picture> pictures = decode_pictures(path("c.mp4"));
    ASSERT_EQ(pictures.size(), 3u);
    const auto drawn = demo_frames(3, 60, 2000);
    const int width = 1280, height = 720;
    auto psnr = [](double squared, int count) {
        return 10 * std::log10(255.0 * 255.0 / (squared / count));
    };
    for (size_t k = 0; k < 3; k++) {
        const uint8_t* y_plane = pictures[k].data.data();
        const uint8_t* cb_plane = y_plane + width * height;
        const uint8_t* cr_plane = cb_plane + width * height / 4;
        double squared[3] = {0, 0, 0};
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2) {
                double mean[3] = {0, 0, 0};
                for (int n = 0; n < 4; n++) {
                    uint8_t rgb[3];
                    scaled_rgb(drawn[k], 2, x + n % 2, y + n / 2, rgb);
                    const double luma =
                        16 + 219 * (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255;
                    squared[0] += std::pow(y_plane[(y + n / 2) * width + x + n % 2] - luma, 2);
                    for (int ch = 0; ch < 3; ch++) mean[ch] += rgb[ch] / 4.0;
                }
                const double luma = 0.2126 * mean[0] + 0.7152 * mean[1] + 0.0722 * mean[2];
                const int c = (y / 2) * (width / 2) + x / 2;
                squared[1] +=
                    std::pow(cb_plane[c] - (128 + 224 * (mean[2] - luma) / (1.8556 * 255)), 2);
                squared[2] +=
                    std::pow(cr_plane[c] - (128 + 224 * (mean[0] - luma) / (1.5748 * 255)), 2);
            }
        EXPECT_GT(psnr(squared[0], width * height), 35) << "luma of picture " << k;
        EXPECT_GT(psnr(squared[1], width * height / 4), 30) << "Cb of picture " << k;
        EXPECT_GT(psnr(squared[2], width * height / 4), 30) << "Cr of picture " << k;
    }
}

struct SignalCase {
    const char* name;
    int signal;
    int status;
};

class StoppedRecording : public CaptureVideo, public testing::WithParamInterface<SignalCase> {};

// The file a recording writes, while it is being written: an unnamed file in the directory
// (the link /proc/PID/fd/N reads "DIR/#INODE (deleted)"), or the empty string.
std::string unnamed_file_in(pid_t pid, const std::string& dir) {
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && target.rfind(dir + "/", 0) == 0 && target.ends_with(" (deleted)")) return target;
    }
    return "";
}

// Stopped while it writes, even by SIGKILL, the recording leaves nothing: the file it writes
// has no name in the directory until it is complete.
TEST_P(StoppedRecording, LeavesNoFile) {
    child_process c = start_child(
        {CAPTURE_BINARY, "--video", "long.mp4", "--seconds", "600", "--assets", build_assets()}, {},
        dir_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string real_dir = std::filesystem::canonical(dir_).string();
    while (unnamed_file_in(c.pid, real_dir).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(unnamed_file_in(c.pid, real_dir).empty()) << "the recording opened no file";
    // Give the encoder a moment: frames are written, and still nothing has a name.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(child_running(c));
    EXPECT_EQ(files(), std::vector<std::string>{});
    kill(c.pid, GetParam().signal);
    const int status = wait_child(&c, 30000);
    const std::string err = read_file(c.err_path);
    std::remove(c.out_path.c_str());
    std::remove(c.err_path.c_str());
    EXPECT_EQ(status, GetParam().status) << err;
    EXPECT_EQ(files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRecording,
                         testing::Values(SignalCase{"Interrupt", SIGINT, 130},
                                         SignalCase{"Terminate", SIGTERM, 143},
                                         SignalCase{"Kill", SIGKILL, 128 + SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
    int status;
};

class RefusedRecording : public CaptureVideo, public testing::WithParamInterface<RefusalCase> {};

// One line naming the problem, a non-zero status, nothing created and nothing printed by the
// demo's loaders (the refusal comes before any work).
TEST_P(RefusedRecording, OneLineAndNothingCreated) {
    std::filesystem::create_directories(path("taken.mp4"));
    // The case's own --assets, if any, comes later and wins.
    std::vector<std::string> args = {"--assets", build_assets()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const child_result r = capture(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"taken.mp4"});
    EXPECT_TRUE(std::filesystem::is_empty(path("taken.mp4")));
}

const RefusalCase kRefusals[] = {
    {"UnknownExtension", {"--video", "demo.webm"}, "'demo.webm' does not end in .mp4 or .mkv", 2},
    {"LosslessMp4", {"--video", "demo.mp4", "--lossless"}, "does not end in .mkv", 2},
    {"FileIsADirectory", {"--video", "taken.mp4"}, "'taken.mp4' is a directory", 1},
    {"NoSuchDirectory", {"--video", "nowhere/demo.mp4"}, "no directory 'nowhere'", 1},
    {"UnwritableDirectory", {"--video", "/proc/self/demo.mp4"}, "cannot write to directory", 1},
    {"MalformedFps", {"--video", "demo.mp4", "--fps", "abc"}, "'abc' is not a whole number", 2},
    {"MissingAssets", {"--video", "demo.mp4", "--assets", "none"}, "no directory 'none'", 2},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedRecording, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails half-way (here: the file size limit) ends the recording with one line
// and removes what was written.
TEST_F(CaptureVideo, WriteErrorLeavesNoFile) {
    const child_result r =
        run_child({"/bin/sh", "-c", "ulimit -f 256; trap '' XFSZ; exec \"$0\" \"$@\"",
                   CAPTURE_BINARY, "--video", "big.mkv", "--lossless", "--scale", "1", "--frames",
                   "60", "--assets", build_assets()},
                  {}, dir_, 120000);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write 'big.mkv'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A long recording shows a bar with its speed and the time left; the finished file is there.
TEST_F(CaptureVideo, ProgressShowsSpeedAndTimeLeft) {
    const child_result r = capture({"--video", "p.mp4", "--frames", "320", "--scale", "1",
                                    "--no-audio", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("320/320 frames"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" fps "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0:00 left"), std::string::npos) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"p.mp4"});
}

// --pipe: standard output holds the enlarged frames as packed RGB24 and nothing else.
TEST_F(CaptureVideo, PipeWritesRawFramesOnly) {
    const child_result r = capture({"--pipe", "--frames", "3", "--scale", "2", "--fps", "30",
                                    "--start-tick", "700", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const size_t frame_bytes = 1280 * 720 * 3;
    ASSERT_EQ(r.out.size(), 3 * frame_bytes);
    const auto drawn = demo_frames(3, 30, 700);
    for (int k = 0; k < 3; k++) {
        int differing = 0;
        for (int y = 0; y < 720; y++)
            for (int x = 0; x < 1280; x++) {
                uint8_t rgb[3];
                scaled_rgb(drawn[k], 2, x, y, rgb);
                const char* got = &r.out[k * frame_bytes + (static_cast<size_t>(y) * 1280 + x) * 3];
                differing += std::memcmp(got, rgb, 3) != 0;
            }
        EXPECT_EQ(differing, 0) << "frame " << k + 1;
    }
}

// Without assets the demo's loaders print their failures; with --pipe those lines go to
// standard error, which also names every missing file, and the frames are still drawn.
TEST_F(CaptureVideo, PipeKeepsStandardOutputCleanWithoutAssets) {
    std::filesystem::create_directories(path("empty"));
    const child_result r =
        capture({"--pipe", "--frames", "2", "--scale", "1", "--assets", "empty"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 2u * 640 * 360 * 3);
    EXPECT_NE(r.err.find("obj import failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("capture: empty/crt.obj: missing"), std::string::npos) << r.err;
}
// Raw frames are not for a terminal: with standard output on one (here the pseudo-terminal of
// util-linux's `script`), --pipe refuses before any work.
TEST_F(CaptureVideo, PipeRefusesATerminal) {
    if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "no /usr/bin/script";
    const std::string command = std::string(CAPTURE_BINARY) + " --pipe --frames 1 --scale 1";
    const child_result r =
        run_child({"/usr/bin/script", "-qec", command, "/dev/null"}, {}, dir_, 60000);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("capture: option --pipe: standard output is a terminal"),
              std::string::npos)
        << r.out;
    EXPECT_LT(r.out.size(), 200u) << "frames reached the terminal";
}
// A browser (headless Chromium) loads the MP4 and decodes its first picture.
TEST_F(CaptureVideo, BrowserLoadsTheMp4) {
    if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "no /usr/bin/chromium";
    const child_result r = capture(
        {"--video", "web.mp4", "--frames", "30", "--scale", "1", "--assets", build_assets()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(path("page.html")) << R"(<!doctype html>
<video id="v" src="web.mp4" muted></video><pre id="out">pending</pre>
<script>
const v = document.getElementById("v"), out = document.getElementById("out");
v.addEventListener("loadeddata", () => {
  out.textContent = "decoded " + v.duration.toFixed(3) + " s " + v.videoWidth + "x" + v.videoHeight;
});
v.addEventListener("error", () => { out.textContent = "error " + v.error.code; });
</script>)";
    const child_result page =
        run_child({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                   "--allow-file-access-from-files", "--virtual-time-budget=10000", "--dump-dom",
                   "file://" + path("page.html")},
                  {}, dir_, 60000);
    EXPECT_NE(page.out.find("decoded 0.500 s 640x360"), std::string::npos) << page.out;
}
}  // namespace
