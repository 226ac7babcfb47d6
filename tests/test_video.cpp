// The video player: its schedule against the clock, the canvas it writes, and bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <vector>

#include "support/mpeg1_writer.h"
#include <marzipan/video.h>

namespace {

constexpr int kClipFrames = 40;  // at 25 fps: 1.6 s
constexpr int kTolerance = 24;   // MPEG-1 is lossy; palette entries lie 85 apart
constexpr uint8_t kBackgroundByte = 0x5A;
constexpr size_t kCanvasBytes = VIDEO_CANVAS_SIDE * VIDEO_CANVAS_STRIDE;
constexpr size_t kGuardBytes = 4096;

// Picture i of the test clips is one flat colour, different for every picture.
Rgb palette(int i) {
    static const uint8_t levels[4] = {0, 85, 170, 255};
    return {levels[i % 4], levels[(i / 4) % 4], levels[(i / 16) % 4]};
}

std::string temp_file(const std::string& name) {
    // Test cases run as separate processes, possibly in parallel: one name per process.
    return testing::TempDir() + "video_" + std::to_string(getpid()) + "_" + name;
}

// Each file is made once per process, on first use, and removed when the process ends.
const std::string& test_file(const std::string& name, bool (*make)(const std::string&)) {
    struct Made : std::map<std::string, std::string> {
        ~Made() {
            for (const auto& [name, path] : *this) std::remove(path.c_str());
        }
    };
    static Made made;
    auto it = made.find(name);
    if (it == made.end()) {
        const std::string path = temp_file(name);
        EXPECT_TRUE(make(path)) << "could not make " << path;
        it = made.emplace(name, path).first;
    }
    return it->second;
}

const std::string& flat_clip() {
    return test_file("flat.mpg", [](const std::string& path) {
        return write_mpeg1(path, 32, 24, 25, kClipFrames,
                           [](int frame, int, int) { return palette(frame); });
    });
}

// 320 x 240: red left of column 96, blue right of it, green below row 96 (block edges, so the
// boundaries stay sharp).
const std::string& large_clip() {
    return test_file("large.mpg", [](const std::string& path) {
        return write_mpeg1(path, 320, 240, 25, 3, [](int, int x, int y) {
            if (y >= 96) return Rgb{0, 255, 0};
            return x < 96 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
        });
    });
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return out.good();
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Half a second of 16-bit mono silence: a valid file with an audio stream and no video.
bool make_wav(const std::string& path) {
    const uint32_t rate = 8000, samples = 4000, data_bytes = samples * 2;
    std::vector<uint8_t> b;
    auto text = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) b.push_back(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); };
    text("RIFF"); u32(36 + data_bytes); text("WAVE");
    text("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    text("data"); u32(data_bytes);
    b.resize(b.size() + data_bytes, 0);
    return write_bytes(path, b);
}

// Bytes that no demuxer recognises.
bool make_garbage(const std::string& path) {
    std::vector<uint8_t> b(64 * 1024);
    uint32_t s = 12345;
    for (auto& x : b) x = (s = s * 1103515245 + 12345) >> 24;
    return write_bytes(path, b);
}

// The flat clip with a stretch in the middle overwritten by noise.
bool make_corrupt(const std::string& path) {
    std::vector<uint8_t> b = read_bytes(flat_clip());
    uint32_t s = 99;
    for (size_t i = b.size() / 3; i < 2 * b.size() / 3; i++) b[i] = (s = s * 1103515245 + 12345) >> 24;
    return write_bytes(path, b);
}

struct Canvas {
    std::vector<uint8_t> bytes;

    Canvas() { reset(); }
    // Every byte kBackgroundByte, guard included.
    void reset() { bytes.assign(kCanvasBytes + kGuardBytes, kBackgroundByte); }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* pixel(int x, int y) const { return &bytes[y * VIDEO_CANVAS_STRIDE + x * 4]; }
    Rgb rgb(int x, int y) const { return {pixel(x, y)[3], pixel(x, y)[2], pixel(x, y)[1]}; }
    bool untouched() const {
        for (uint8_t b : bytes)
            if (b != kBackgroundByte) return false;
        return true;
    }
    bool guard_intact() const {
        for (size_t i = kCanvasBytes; i < bytes.size(); i++)
            if (bytes[i] != kBackgroundByte) return false;
        return true;
    }
};

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
           std::abs(a.b - b.b) <= kTolerance;
}

// Index of the picture of the flat clip whose colour the canvas shows at (x, y), -1 if none.
int shown_picture(const Canvas& c, int x = 16, int y = 12) {
    for (int i = 0; i < kClipFrames; i++)
        if (near(c.rgb(x, y), palette(i))) return i;
    return -1;
}

// A player opened on a file; its decoder is released at the end of the test.
struct Player {
    video_player p{};
    explicit Player(const std::string& path) { video_open(path.c_str(), &p); }
    ~Player() { video_close(&p); }
};

constexpr int kNothingDrawn = -2;

struct Step {
    uint32_t time;
    int shown;  // picture index, or kNothingDrawn when the canvas must stay untouched
    double next_frame_time;
};

struct ScheduleCase {
    const char* name;
    std::vector<Step> steps;
};

class VideoSchedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(VideoSchedule, ShowsTheDuePictureAndAdvances) {
    Player player(flat_clip());
    ASSERT_NE(player.p.plm, nullptr);
    EXPECT_EQ(player.p.frame_duration, 40.0);
    Canvas canvas;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("time " + std::to_string(s.time));
        canvas.reset();
        video_frame(&player.p, canvas.data(), s.time);
        if (s.shown == kNothingDrawn)
            EXPECT_TRUE(canvas.untouched());
        else
            EXPECT_EQ(shown_picture(canvas), s.shown);
        EXPECT_EQ(player.p.next_frame_time, s.next_frame_time);
    }
}

const ScheduleCase kSchedules[] = {
    // Pictures are counted from 0 here: picture 0 is the clip's first.
    {"first_call_then_catch_up",
     {{5000, 0, 5040}, {5039, kNothingDrawn, 5040}, {5040, 1, 5080}, {5125, 3, 5160},
      {5160, 4, 5200}}},
    {"first_call_at_time_zero", {{0, 0, 40}, {39, kNothingDrawn, 40}, {40, 1, 80}}},
    {"lag_of_exactly_1000_ms_is_caught_up",
     // Due at 5040, 5080, ..., 6040: 26 pictures decoded, only the last shown.
     {{5000, 0, 5040}, {6040, 26, 6080}}},
    {"lag_over_1000_ms_restarts_the_schedule",
     {{5000, 0, 5040}, {6041, 1, 6081}, {6080, kNothingDrawn, 6081}, {6081, 2, 6121}}},
    {"end_of_stream_draws_nothing_and_keeps_time",
     // Picture 39 is the last; it only comes out when the decoder is drained.
     {{0, 0, 40}, {1040, 26, 1080}, {1560, 39, 1600}, {1600, kNothingDrawn, 1640},
      {2640, kNothingDrawn, 2680}, {9000, kNothingDrawn, 9040}}},
};

INSTANTIATE_TEST_SUITE_P(Video, VideoSchedule, testing::ValuesIn(kSchedules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoCanvas, WritesColourBytesOnlyInsideThePicture) {
    Player player(flat_clip());
    Canvas canvas;
    video_frame(&player.p, canvas.data(), 1000);
    for (int y = 0; y < VIDEO_CANVAS_SIDE; y++)
        for (int x = 0; x < VIDEO_CANVAS_SIDE; x++) {
            const uint8_t* px = canvas.pixel(x, y);
            ASSERT_EQ(px[0], kBackgroundByte) << x << "," << y;  // byte 0 is the caller's
            if (x < 32 && y < 24)
                ASSERT_TRUE(near(canvas.rgb(x, y), palette(0))) << x << "," << y;
            else
                ASSERT_TRUE(px[1] == kBackgroundByte && px[2] == kBackgroundByte &&
                            px[3] == kBackgroundByte)
                    << x << "," << y;
        }
    EXPECT_TRUE(canvas.guard_intact());
}

TEST(VideoCanvas, CutsALargerPictureAtTheCanvasEdges) {
    Player player(large_clip());
    Canvas canvas;
    video_frame(&player.p, canvas.data(), 1000);
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    // Unscaled: the edges stay at column 96 and row 96.
    EXPECT_TRUE(near(canvas.rgb(0, 0), red));
    EXPECT_TRUE(near(canvas.rgb(90, 40), red));
    EXPECT_TRUE(near(canvas.rgb(100, 40), blue));
    EXPECT_TRUE(near(canvas.rgb(191, 0), blue));
    EXPECT_TRUE(near(canvas.rgb(40, 100), green));
    EXPECT_TRUE(near(canvas.rgb(191, 191), green));
    for (int y = 0; y < VIDEO_CANVAS_SIDE; y++)
        for (int x = 0; x < VIDEO_CANVAS_SIDE; x++) ASSERT_EQ(canvas.pixel(x, y)[0], kBackgroundByte);
    EXPECT_TRUE(canvas.guard_intact());
}

// Files the player cannot show: what is printed, and that later steps draw nothing.
struct BadFileCase {
    const char* name;
    std::string (*path)();
    const char* printed;
    bool opens;
};

class VideoBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(VideoBadFile, PrintsAtMostOneLineAndDrawsNothing) {
    video_player p{};
    p.next_frame_time = 123.0;
    p.frame_duration = 456.0;
    const std::string path = GetParam().path();
    testing::internal::CaptureStdout();
    video_open(path.c_str(), &p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().printed);
    Canvas canvas;
    if (GetParam().opens) {
        ASSERT_NE(p.plm, nullptr);
        EXPECT_EQ(p.frame_duration, HUGE_VAL);
    } else {
        EXPECT_EQ(p.plm, nullptr);
        EXPECT_EQ(p.next_frame_time, 123.0);  // left alone
        EXPECT_EQ(p.frame_duration, 456.0);
    }
    testing::internal::CaptureStdout();
    for (uint32_t t : {0u, 40u, 1000u, 5000u, 100000u}) video_frame(&p, canvas.data(), t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(canvas.untouched());
    if (GetParam().opens) {
        EXPECT_EQ(p.next_frame_time, HUGE_VAL);
    }
    video_close(&p);
}

const BadFileCase kBadFiles[] = {
    {"missing", [] { return temp_file("does_not_exist.mpg"); }, "Could not load video\n", false},
    {"garbage", [] { return test_file("garbage.mpg", make_garbage); }, "Could not load video\n",
     false},
    {"empty_name", [] { return std::string(); }, "Could not load video\n", false},
    {"audio_only_wav", [] { return test_file("silence.wav", make_wav); }, "", true},
};

INSTANTIATE_TEST_SUITE_P(Video, VideoBadFile, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoDamage, CorruptStreamPlaysWhatItCanThenEnds) {
    Player player(test_file("corrupt.mpg", make_corrupt));
    ASSERT_NE(player.p.plm, nullptr);
    Canvas canvas;
    video_frame(&player.p, canvas.data(), 0);
    EXPECT_EQ(shown_picture(canvas), 0);  // the start of the file is intact
    // Step through well past the clip's length, one picture at a time.
    int last_drawn = 0;
    for (uint32_t t = 40; t <= 4000; t += 40) {
        canvas.reset();
        video_frame(&player.p, canvas.data(), t);
        if (!canvas.untouched()) last_drawn = t;
        EXPECT_TRUE(canvas.guard_intact());
    }
    EXPECT_LE(last_drawn, 40 * kClipFrames);  // no more pictures than were encoded
    EXPECT_EQ(player.p.frame, nullptr);
}

TEST(VideoPlayer, DeclaredWithoutInitialiserReadsAsAFailedOpen) {
    alignas(video_player) unsigned char storage[sizeof(video_player)];
    std::memset(storage, 0xA5, sizeof storage);  // garbage first, as a local's may be
    video_player* p = new (storage) video_player;
    EXPECT_EQ(p->plm, nullptr);
    EXPECT_EQ(p->frame, nullptr);
    EXPECT_EQ(p->next_frame_time, 0.0);
    Canvas canvas;
    testing::internal::CaptureStdout();
    video_frame(p, canvas.data(), 1000);
    video_close(p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(canvas.untouched());
}

TEST(VideoClose, ClosedPlayerDrawsNothingAndReopensFromTheStart) {
    Player player(flat_clip());
    Canvas canvas;
    video_frame(&player.p, canvas.data(), 0);
    video_frame(&player.p, canvas.data(), 200);
    EXPECT_EQ(shown_picture(canvas), 5);
    video_close(&player.p);
    EXPECT_EQ(player.p.plm, nullptr);
    canvas.reset();
    video_frame(&player.p, canvas.data(), 240);
    EXPECT_TRUE(canvas.untouched());
    video_open(flat_clip().c_str(), &player.p);
    video_frame(&player.p, canvas.data(), 280);
    EXPECT_EQ(shown_picture(canvas), 0);
}

}  // namespace
