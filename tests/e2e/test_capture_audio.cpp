// The music in recordings: mixed as SDL_mixer mixes it for the demo, looped from the first
// frame, cut to the video's length, and what happens without a usable music file.
#include <cstring>
#include <functional>

#include "capture_fixture.h"
#include "media_file.h"
#include "record_audio.h"

namespace {
using namespace capture_test;

class CaptureAudio : public CaptureRun {};

// The demo's own music path (SDL_mixer at MIX_MAX_VOLUME / 2, through SDL's disk driver) plays
// every possible sample value exactly as the recording's mix computes it.
TEST_F(CaptureAudio, HalfVolumeIsWhatSdlMixerPlays) {
    std::vector<wav_frame> every_value(65536);
    for (int v = -32768; v < 32768; v++)
        every_value[v + 32768] = {static_cast<int16_t>(v), static_cast<int16_t>(-1 - v)};
    fs::create_directories(path("assets"));
    write_wav(path("assets/marzipan.wav"), every_value);
    const child_result r =
        run_child({MUSIC_PROBE, "2500"},
                  {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path("played.raw")}, dir_, 60000);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string raw = read_file(path("played.raw"));
    std::vector<wav_frame> played(raw.size() / sizeof(wav_frame));
    std::memcpy(played.data(), raw.data(), played.size() * sizeof(wav_frame));

    // The device may play silence before the music starts; the first value is -32768.
    size_t lead = 0;
    while (lead < played.size() && played[lead].left == 0 && played[lead].right == 0) lead++;
    ASSERT_GE(played.size() - lead, every_value.size()) << "too short a capture";
    int mismatched = 0;
    for (size_t k = 0; k < played.size() - lead; k++) {
        const wav_frame& v = every_value[k % every_value.size()];
        mismatched += played[lead + k].left != music_half_volume(v.left) ||
                      played[lead + k].right != music_half_volume(v.right);
    }
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(music_half_volume(-32768), -16384);
    EXPECT_EQ(music_half_volume(-3), -1);  // toward zero, not -2
    EXPECT_EQ(music_half_volume(32767), 16383);
}

// The lossless recording's PCM track holds the music halved, from its first sample at the
// first frame, through each loop point, for exactly the frames' length.
TEST_F(CaptureAudio, RecordingHoldsTheMusicHalvedAndLooped) {
    const std::string assets = asset_copy("assets", {"marzipan.wav"});
    const std::vector<wav_frame> tune = test_tune(10000);  // 0.23 s
    write_wav(assets + "/marzipan.wav", tune);
    const child_result r = capture({"--video", "s.mkv", "--lossless", "--scale", "1", "--fps", "60",
                                    "--frames", "30", "--assets", assets});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const media_info info = probe_media(path("s.mkv"));
    const media_stream* audio = info.find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->codec, "pcm_s16le");
    EXPECT_EQ(audio->sample_rate, 44100);
    EXPECT_EQ(audio->channels, 2);

    const std::vector<int16_t> sound = decode_pcm16(path("s.mkv"));
    ASSERT_EQ(sound.size(), 2u * 22050) << "30 frames at 60 fps are 22050 sound frames";
    int mismatched = 0;
    for (size_t k = 0; k < sound.size() / 2; k++) {
        const wav_frame& v = tune[k % tune.size()];
        mismatched += sound[2 * k] != music_half_volume(v.left) ||
                      sound[2 * k + 1] != music_half_volume(v.right);
    }
    EXPECT_EQ(mismatched, 0);
}

// Without a length the recording is one loop of the music, rounded to whole frames, and the
// sound is cut (or wrapped) to match: 10000 samples at 60 fps make 14 frames, 10290 samples.
TEST_F(CaptureAudio, DefaultLengthIsOneLoop) {
    const std::string assets = asset_copy("assets", {"marzipan.wav"});
    const std::vector<wav_frame> tune = test_tune(10000);
    write_wav(assets + "/marzipan.wav", tune);
    const child_result r =
        capture({"--video", "l.mkv", "--lossless", "--scale", "1", "--assets", assets});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(decode_pictures(path("l.mkv")).size(), 14u);
    const std::vector<int16_t> sound = decode_pcm16(path("l.mkv"));
    ASSERT_EQ(sound.size(), 2u * 10290);
    EXPECT_EQ(sound[2 * 10000], music_half_volume(tune[0].left));  // the loop restarts
}

struct MusicCase {
    const char* name;
    std::function<void(const std::string& assets)> make;  // puts (or not) a music file there
    std::vector<std::string> args;
    const char* line;  // the line on standard error after "capture: ASSETS/marzipan.wav: "
    size_t frames;
    bool sound;
};

class MusicFile : public CaptureAudio, public testing::WithParamInterface<MusicCase> {};

TEST_P(MusicFile, DecidesSoundAndLength) {
    const MusicCase& c = GetParam();
    const std::string assets = asset_copy("assets", {"marzipan.wav"});
    c.make(assets);
    std::vector<std::string> args = {"--video", "m.mkv", "--scale", "1", "--assets", assets};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const child_result r = capture(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string want =
        *c.line ? "capture: " + assets + "/marzipan.wav: " + c.line + "\n" : std::string();
    EXPECT_EQ(r.err, want);
    const media_info info = probe_media(path("m.mkv"));
    EXPECT_EQ(info.find("audio") != nullptr, c.sound);
    EXPECT_EQ(decode_pictures(path("m.mkv")).size(), c.frames);
}

const MusicCase kMusicCases[] = {
    {"Missing",
     [](const std::string&) {},
     {"--frames", "5"},
     "missing; recording without sound",
     5,
     false},
    {"MissingWithoutLength",
     [](const std::string&) {},
     {"--fps", "1"},
     "missing; recording 60 seconds without sound",
     60,
     false},
    {"MissingWithoutSound",
     [](const std::string&) {},
     {"--fps", "1", "--no-audio"},
     "missing; recording 60 seconds",
     60,
     false},
    {"NotWanted",
     [](const std::string& a) { write_wav(a + "/marzipan.wav", test_tune(4410)); },
     {"--frames", "5", "--no-audio"},
     "",
     5,
     false},
    {"NotAWav",
     [](const std::string& a) { std::ofstream(a + "/marzipan.wav") << "no RIFF here"; },
     {"--frames", "4"},
     "not a RIFF/WAVE file; recording without sound",
     4,
     false},
    // A valid file in another format keeps its length (1 s) but is not mixed.
    {"MonoAt22050",
     [](const std::string& a) { write_wav(a + "/marzipan.wav", test_tune(22050), 1, 22050); },
     {"--fps", "10"},
     "16-bit, 1 channel(s), 22050 Hz is not 16-bit stereo at 44100 Hz; recording without sound",
     10,
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, MusicFile, testing::ValuesIn(kMusicCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
