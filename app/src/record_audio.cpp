/*
 * Decides whether a music file can be mixed exactly, then reads its samples from a given position
 * and halves them. music_inspect fills the wav_info from which music_open takes the offset and
 * loop length. music_mix keeps no position between calls: it seeks before each read.
 */
#include "record_audio.h"

#include <algorithm>
#include <filesystem>

#include "regular_file.h"

music_file music_inspect(const std::string& path) {
    music_file m;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return m;
    const wav_status status = wav_read_info(path.c_str(), &m.info, &m.reason);
    if (status != wav_status::ok) {
        m.status = music_status::invalid;
        return m;
    }
    const wav_info& w = m.info;
    if (w.format != 1 || w.bits_per_sample != 16 || w.channels != kMusicChannels ||
        w.sample_rate != kMusicRate) {
        // SDL_mixer would convert these through its own resampler; the recording mixes only
        // what it can reproduce sample for sample.
        m.status = music_status::unsupported;
        m.reason = std::string(w.format == 1 ? "" : "float ") + std::to_string(w.bits_per_sample) +
                   "-bit, " + std::to_string(w.channels) + " channel(s), " +
                   std::to_string(w.sample_rate) + " Hz is not 16-bit stereo at 44100 Hz";
        return m;
    }
    m.status = music_status::ok;
    return m;
}

bool music_open(const std::string& path, const wav_info& info, music_reader* r) {
    *r = music_reader{};
    r->file = fopen_regular_file(path.c_str());
    r->data_offset = info.data_offset;
    r->frames = info.data_bytes / info.block_align;
    // An empty loop is refused because music_mix takes remainders by frames.
    if (r->file && r->frames > 0) return true;
    music_close(r);
    return false;
}

bool music_mix(music_reader* r, uint64_t first, size_t count, int16_t* out) {
    constexpr size_t kFrameBytes = 2 * kMusicChannels;
    uint8_t bytes[4096 * kFrameBytes];
    uint64_t at = first % r->frames;
    while (count > 0) {
        // A read ends at the request, the loop's end or the 4096-frame buffer, whichever comes
        // first. With 1000 frames in the loop and at = 900, a request for 300 reads 100, then 200
        // from frame 0.
        const size_t n = static_cast<size_t>(
            std::min<uint64_t>({count, r->frames - at, sizeof bytes / kFrameBytes}));
        if (fseeko(r->file, static_cast<off_t>(r->data_offset + at * kFrameBytes), SEEK_SET) != 0 ||
            std::fread(bytes, kFrameBytes, n, r->file) != n)
            return false;
        for (size_t i = 0; i < n * kMusicChannels; i++) {
            // WAV samples are little-endian: bytes FE FF give 0xFFFE, which is -2, and half volume
            // makes it -1.
            const auto sample = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            *out++ = music_half_volume(sample);
        }
        count -= n;
        at = (at + n) % r->frames;
    }
    return true;
}

void music_close(music_reader* r) {
    if (r->file) std::fclose(r->file);
    r->file = nullptr;
}

// Adding half the rate before dividing rounds to the nearest frame: 1,000,000 samples at 44100 Hz
// and 60 fps are about 1360.5 frames, and 60,022,050 / 44100 gives 1361.
uint32_t music_loop_frames(uint32_t fps, uint64_t music_frames, uint32_t sample_rate,
                           uint32_t fallback_seconds) {
    if (music_frames == 0 || sample_rate == 0) return fallback_seconds * fps;
    // music_frames < 2^32 (a RIFF size) and fps <= 1000 keep the product within 64 bits.
    const uint64_t frames = (music_frames * fps + sample_rate / 2) / sample_rate;
    return static_cast<uint32_t>(std::clamp<uint64_t>(frames, 1, UINT32_MAX));
}
