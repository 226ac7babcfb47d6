// The music through SDL's real audio path: the probe program starts it with SDL's disk driver,
// which writes the mixed output (44100 Hz, signed 16-bit stereo) to a file as it plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace {
namespace fs = std::filesystem;

using Frame = wav_frame;

std::string le32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What SDL's disk driver itself announces on stderr when it opens; anything else is ours.
std::string without_disk_driver_notice(const std::string& err, const fs::path& capture) {
    std::string rest = err;
    for (const std::string& line :
         {std::string("CRITICAL: You are using the SDL disk i/o audio driver!\n"),
          "CRITICAL:  Writing to file [" + capture.string() + "].\n"})
        if (const size_t at = rest.find(line); at != std::string::npos) rest.erase(at, line.size());
    return rest;
}

struct ProbeRun {
    int status = -1;
    std::string out, err;
    std::vector<Frame> played;
    double seconds = 0;
};

// Runs the probe for run_ms in `dir`, with the disk driver capturing into dir/capture.raw, or
// with SDL's default device when `disk` is false.
ProbeRun run_probe(const fs::path& dir, int run_ms, bool disk = true, int from_ms = -1) {
    const fs::path capture = dir / "capture.raw";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        dup2(open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        unsetenv("SDL_AUDIODRIVER");
        if (disk) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        }
        const std::string ms = std::to_string(run_ms);
        const std::string from = std::to_string(from_ms);
        if (from_ms >= 0)
            execl(MUSIC_PROBE, MUSIC_PROBE, ms.c_str(), from.c_str(), static_cast<char*>(nullptr));
        else
            execl(MUSIC_PROBE, MUSIC_PROBE, ms.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    ProbeRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_text(dir / "stdout.txt");
    run.err = disk ? without_disk_driver_notice(read_text(dir / "stderr.txt"), capture)
                   : read_text(dir / "stderr.txt");
    const std::string raw = read_text(capture);
    run.played.resize(raw.size() / sizeof(Frame));
    if (!run.played.empty())
        std::memcpy(run.played.data(), raw.data(), run.played.size() * sizeof(Frame));
    return run;
}

// SDL_mixer scales by volume / 128 in integer arithmetic: half volume halves toward zero.
bool is_half_of(int16_t played, int16_t sample) {
    return std::abs(played - sample * 64 / 128) <= 1;
}

class Music : public testing::Test {
  protected:
    fs::path dir = make_temp_dir("music");
    void TearDown() override { fs::remove_all(dir); }
};

// Chunks behind the samples that SDL_mixer's own parser would read: a sampler chunk whose loop
// count runs far past its end once crashed the demo, and a tag list whose entry sizes do the
// same. The player hands SDL_mixer only the checked format and the samples.
struct PlayableCase {
    const char* name;
    std::string after;
};

class PlayableMusic : public Music, public testing::WithParamInterface<PlayableCase> {};

TEST_P(PlayableMusic, PlaysFileAtHalfVolumeAndLoopsFromItsStart) {
    const std::vector<Frame> tune = test_tune(8820);  // 0.2 s
    write_wav(dir / "assets" / "marzipan.wav", tune, 2, 44100, GetParam().after);
    const ProbeRun run = run_probe(dir, 1000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    // The device may play a little silence before the music starts.
    size_t lead = 0;
    while (lead < run.played.size() && run.played[lead].left == 0 && run.played[lead].right == 0)
        lead++;
    ASSERT_LT(lead, 44100u) << "the music never started";
    const size_t heard = run.played.size() - lead;
    ASSERT_GE(heard, 2 * tune.size() + 100) << "too short a capture to pass the end twice";
    for (size_t k = 0; k < heard; k++) {
        const Frame& want = tune[k % tune.size()];
        const Frame& got = run.played[lead + k];
        ASSERT_TRUE(is_half_of(got.left, want.left) && is_half_of(got.right, want.right))
            << "frame " << k << " (pass " << k / tune.size() << "): played " << got.left << ","
            << got.right << " for " << want.left << "," << want.right;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayableMusic,
    testing::Values(PlayableCase{"plain", ""},
                    PlayableCase{"sampler_chunk_claiming_2147483632_loops",
                                 "smpl" + le32(36) + le32(0) + le32(0) + le32(22675) + le32(60) +
                                     le32(0) + le32(0) + le32(0) + le32(0x7FFFFFF0) + le32(0)},
                    PlayableCase{"sampler_chunk_shorter_than_its_header",
                                 "smpl" + le32(4) + le32(0xFFFFFFFF)},
                    PlayableCase{"tag_list_entry_claiming_2_gb",
                                 "LIST" + le32(16) + "INFO" + "INAM" + le32(0x7FFFFFFF) + "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// Started 50 ms in (--from in a window): the first sample heard is the music's 2205th, and the
// loop still comes round to its start.
TEST_F(Music, StartsWhereTheClockStartsAndLoopsFromTheFileStart) {
    const std::vector<Frame> tune = test_tune(8820);  // 0.2 s
    write_wav(dir / "assets" / "marzipan.wav", tune, 2, 44100, "");
    const ProbeRun run = run_probe(dir, 1000, true, 50);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    size_t lead = 0;
    while (lead < run.played.size() && run.played[lead].left == 0 && run.played[lead].right == 0)
        lead++;
    ASSERT_LT(lead, 44100u) << "the music never started";
    const size_t heard = run.played.size() - lead;
    ASSERT_GE(heard, 2 * tune.size());
    for (size_t k = 0; k < heard; k++) {
        const Frame& want = tune[(2205 + k) % tune.size()];
        const Frame& got = run.played[lead + k];
        ASSERT_TRUE(is_half_of(got.left, want.left) && is_half_of(got.right, want.right))
            << "frame " << k << ": played " << got.left << "," << got.right << " for " << want.left
            << "," << want.right;
    }
}

struct BrokenCase {
    const char* name;
    std::function<void(const fs::path& music)> make;
    const char* message;  // the line on standard error; "" for none
};

class MissingMusic : public Music, public testing::WithParamInterface<BrokenCase> {};

// A missing file is silent; a file whose header is nonsense gets one line. Either way the
// demo's loop runs on in silence (the probe runs under the sanitizers in the sanitized build).
TEST_P(MissingMusic, RunsOnSilently) {
    GetParam().make(dir / "assets" / "marzipan.wav");
    const ProbeRun run = run_probe(dir, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(run.seconds, 0.5);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().message);
    ASSERT_GT(run.played.size(), 4410u) << "the device should keep playing";
    for (const Frame& f : run.played) ASSERT_TRUE(f.left == 0 && f.right == 0);
}

// A 44.1 kHz stereo header with one field replaced.
void write_patched_wav(const fs::path& file, size_t offset, uint32_t value, int bytes) {
    write_wav(file, test_tune(100));
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(&value), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingMusic,
    testing::Values(
        BrokenCase{"missing", [](const fs::path&) {}, ""},
        BrokenCase{"a_directory", [](const fs::path& f) { fs::create_directories(f); }, ""},
        BrokenCase{"empty",
                   [](const fs::path& f) {
                       fs::create_directories(f.parent_path());
                       std::ofstream{f};
                   },
                   "assets/marzipan.wav: not a RIFF/WAVE file; running without music\n"},
        BrokenCase{"not_a_wav",
                   [](const fs::path& f) {
                       fs::create_directories(f.parent_path());
                       std::ofstream{f} << "RIFF but not really a wave file";
                   },
                   "assets/marzipan.wav: not a RIFF/WAVE file; running without music\n"},
        // SDL's own loader divides by the channel count: this header once ended the demo.
        BrokenCase{"zero_channels", [](const fs::path& f) { write_patched_wav(f, 22, 0, 2); },
                   "assets/marzipan.wav: 0 channels; running without music\n"},
        // ... and sizes its buffers from these: a negative allocation size.
        BrokenCase{"absurd_channels", [](const fs::path& f) { write_patched_wav(f, 22, 40000, 2); },
                   "assets/marzipan.wav: 40000 channels; running without music\n"},
        BrokenCase{"absurd_rate",
                   [](const fs::path& f) { write_patched_wav(f, 24, 3000000000u, 4); },
                   "assets/marzipan.wav: sample rate 3000000000 Hz; running without music\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever SDL finds as the default device (none at all on a machine without sound), starting
// without a music file says nothing.
TEST_F(Music, DefaultDeviceWithoutMusicPrintsNothing) {
    const ProbeRun run = run_probe(dir, 300, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}
}  // namespace
