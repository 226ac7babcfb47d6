// The video player: its schedule against the clock, the canvas it writes, and bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) b.push_back(v >> (8 * i));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
    };
    text("RIFF");
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(data_bytes);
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
    for (size_t i = b.size() / 3; i < 2 * b.size() / 3; i++)
        b[i] = (s = s * 1103515245 + 12345) >> 24;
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
     {{5000, 0, 5040},
      {5039, kNothingDrawn, 5040},
      {5040, 1, 5080},
      {5125, 3, 5160},
      {5160, 4, 5200}}},
    {"first_call_at_time_zero", {{0, 0, 40}, {39, kNothingDrawn, 40}, {40, 1, 80}}},
    {"catch_up_decodes_at_most_four_pictures_per_call",
     // Due at 5040 ... 5240: six pictures, decoded four and two.
     {{5000, 0, 5040}, {5240, 4, 5200}, {5240, 6, 5280}, {5279, kNothingDrawn, 5280}}},
    {"lag_of_exactly_1000_ms_is_caught_up_over_several_calls",
     // Due at 5040, 5080, ..., 6040: 26 pictures, four per call.
     {{5000, 0, 5040}, {6040, 4, 5200}, {6040, 8, 5360}, {6040, 12, 5520}}},
    {"lag_over_1000_ms_restarts_the_schedule",
     {{5000, 0, 5040}, {6041, 1, 6081}, {6080, kNothingDrawn, 6081}, {6081, 2, 6121}}},
    {"lag_growing_past_1000_ms_while_capped_restarts_the_schedule",
     {{0, 0, 40}, {1040, 4, 200}, {1201, 5, 1241}}},
    {"clock_wrapping_after_49_7_days_restarts_the_schedule",
     {{4294967000u, 0, 4294967040.0},
      {4294967160u, 4, 4294967200.0},
      {100, 5, 140},
      {139, kNothingDrawn, 140},
      {140, 6, 180}}},
    {"clock_back_by_up_to_the_limit_waits",
     // Picture 0 was due at 5000: the clock may fall 1000 ms behind that before a restart.
     {{5000, 0, 5040}, {4000, kNothingDrawn, 5040}, {5040, 1, 5080}}},
    {"clock_back_by_more_than_the_limit_restarts_the_schedule",
     {{5000, 0, 5040}, {3999, 1, 4039}, {4039, 2, 4079}}},
    {"end_of_stream_draws_nothing_and_keeps_time",
     // Picture 39 is the last; it only comes out when the decoder is drained.
     {{0, 0, 40},
      {160, 4, 200},
      {320, 8, 360},
      {480, 12, 520},
      {640, 16, 680},
      {800, 20, 840},
      {960, 24, 1000},
      {1120, 28, 1160},
      {1280, 32, 1320},
      {1440, 36, 1480},
      {1560, 39, 1600},
      {1600, kNothingDrawn, 1640},
      {2640, kNothingDrawn, 1800},
      {9000, kNothingDrawn, 9040}}},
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
        for (int x = 0; x < VIDEO_CANVAS_SIDE; x++)
            ASSERT_EQ(canvas.pixel(x, y)[0], kBackgroundByte);
    EXPECT_TRUE(canvas.guard_intact());
}

// Files the player cannot show: what is printed, and that later steps draw nothing.
struct BadFileCase {
    const char* name;
    std::string (*path)();
    const char* printed;
    bool opens;
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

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

// A 1 x 1 PNG picture, which FFmpeg would show as a one-picture video.
bool make_png(const std::string& path) {
    return write_bytes(
        path, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
               0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
               0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92,
               0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});
}

// A playlist that would have FFmpeg open another local file: the flat clip beside it.
bool make_ffconcat(const std::string& path) {
    std::ofstream out(path);
    out << "ffconcat version 1.0\nfile '" << std::filesystem::path(flat_clip()).filename().string()
        << "'\n";
    return out.good();
}

bool make_mpeg4(const std::string& path) {
    return write_clip(path, clip_kind::mpeg4_raw, 32, 24, 25, 5,
                      [](int frame, int, int) { return palette(frame); });
}

bool make_mpeg2_program_stream(const std::string& path) {
    return write_clip(path, clip_kind::mpeg2_program_stream, 32, 24, 25, 5,
                      [](int frame, int, int) { return palette(frame); });
}

// A picture of 1024 x 768, over the 768 x 576 a file may have.
bool make_oversized(const std::string& path) {
    return write_mpeg1(path, 1024, 768, 25, 3, [](int frame, int, int) { return palette(frame); });
}

// A FIFO where the video should be, which an open without care would wait on for a writer.
bool make_fifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

const BadFileCase kBadFiles[] = {
    {"missing", [] { return temp_file("does_not_exist.mpg"); }, "Could not load video\n", false},
    {"garbage", [] { return test_file("garbage.mpg", make_garbage); }, "Could not load video\n",
     false},
    {"empty_name", [] { return std::string(); }, "Could not load video\n", false},
    // Only MPEG program streams and raw MPEG video are opened, and only MPEG-1 video decoded.
    {"audio_only_wav", [] { return test_file("silence.wav", make_wav); }, "Could not load video\n",
     false},
    {"png_picture", [] { return test_file("picture.mpg", make_png); }, "Could not load video\n",
     false},
    {"ffconcat_playlist", [] { return test_file("playlist.mpg", make_ffconcat); },
     "Could not load video\n", false},
    {"mpeg4_video", [] { return test_file("mpeg4.mpg", make_mpeg4); }, "Could not load video\n",
     false},
    {"picture_over_the_size_limit", [] { return test_file("oversized.mpg", make_oversized); },
     "Could not load video\n", false},
    {"fifo", [] { return test_file("fifo.mpg", make_fifo); }, "Could not load video\n", false},
    {"directory", [] { return testing::TempDir(); }, "Could not load video\n", false},
    {"mpeg2_video_in_a_program_stream",
     [] { return test_file("mpeg2.mpg", make_mpeg2_program_stream); }, "", true},
};

INSTANTIATE_TEST_SUITE_P(Video, VideoBadFile, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest picture a file may have plays, cut to the canvas.
TEST(VideoSize, PictureAtTheSizeLimitPlays) {
    Player player(test_file("at_limit.mpg", [](const std::string& path) {
        return write_mpeg1(path, 768, 576, 25, 3, [](int, int, int) { return Rgb{0, 0, 255}; });
    }));
    ASSERT_NE(player.p.plm, nullptr);
    Canvas canvas;
    video_frame(&player.p, canvas.data(), 0);
    EXPECT_TRUE(near(canvas.rgb(191, 191), Rgb{0, 0, 255}));
    EXPECT_TRUE(canvas.guard_intact());
}

TEST(VideoFormats, RawMpeg1VideoPlays) {
    Player player(test_file("raw.m1v", [](const std::string& path) {
        return write_clip(path, clip_kind::mpeg1_raw, 32, 24, 25, 5,
                          [](int frame, int, int) { return palette(frame); });
    }));
    ASSERT_NE(player.p.plm, nullptr);
    EXPECT_EQ(player.p.frame_duration, 40.0);
    Canvas canvas;
    video_frame(&player.p, canvas.data(), 0);
    EXPECT_EQ(shown_picture(canvas), 0);
    video_frame(&player.p, canvas.data(), 80);
    EXPECT_EQ(shown_picture(canvas), 2);
}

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
    video_frame(&player.p, canvas.data(), 160);
    EXPECT_EQ(shown_picture(canvas), 4);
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
