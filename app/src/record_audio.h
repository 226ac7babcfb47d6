// The demo's music as a recording carries it: the WAV file's samples mixed as the demo plays
// them through SDL_mixer at half volume, looped from the first frame of the recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "wav_header.h"

// The mix runs at the demo's output format: 44,100 Hz, 16-bit stereo.
constexpr uint32_t kMusicRate = 44100;
constexpr int kMusicChannels = 2;

enum class music_status {
    ok,           // a WAV file that can be mixed exactly
    missing,      // no file under that name
    invalid,      // not a usable WAV file (reason says why); no loop length
    unsupported,  // a valid WAV file in another format: its loop length is known, no mix
};

struct music_file {
    music_status status = music_status::missing;
    std::string reason;  // for invalid and unsupported
    wav_info info{};     // for ok and unsupported
};

// Reads and checks the header of the music file at path.
music_file music_inspect(const std::string& path);

// One music sample as SDL_mixer plays it at half volume (Mix_VolumeMusic(MIX_MAX_VOLUME / 2)):
// scaled by 64/128 in integer arithmetic, which truncates toward zero.
constexpr int16_t music_half_volume(int16_t sample) {
    return static_cast<int16_t>(sample * 64 / 128);
}

// Streams the samples of an ok music file from disk, looping.
struct music_reader {
    std::FILE* file = nullptr;
    uint64_t data_offset = 0;
    uint64_t frames = 0;  // sample frames in one loop
};

bool music_open(const std::string& path, const wav_info& info, music_reader* reader);
// Writes `count` stereo frames of the mix, from frame `first` of the recording, into out
// (2 * count values, left first). False when the file cannot be read any more.
bool music_mix(music_reader* reader, uint64_t first, size_t count, int16_t* out);
void music_close(music_reader* reader);

// Frames in one loop of music_frames samples at sample_rate Hz, at fps frames per second,
// rounded to the nearest frame (at least 1); without music (music_frames 0) `fallback_seconds`.
uint32_t music_loop_frames(uint32_t fps, uint64_t music_frames, uint32_t sample_rate,
                           uint32_t fallback_seconds);
