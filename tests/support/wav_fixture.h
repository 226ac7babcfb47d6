// Small WAV files for the music tests: a stereo pattern that no shift, channel swap or scaling
// slip can match by chance, written as 16-bit PCM.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct wav_frame {
    int16_t left, right;
};

// The pattern, with the extremes in its first frames.
inline std::vector<wav_frame> test_tune(int frames) {
    std::vector<wav_frame> tune(frames);
    for (int64_t i = 0; i < frames; i++)
        tune[i] = {static_cast<int16_t>((i * 7919) % 50001 - 25000),
                   static_cast<int16_t>(24000 - (i * 104729) % 48001)};
    tune[1] = {-32768, 32767};
    tune[2] = {-1, 1};
    tune[3] = {-3, 3};
    return tune;
}

// 16-bit PCM at `rate` Hz, stereo or (channels 1) the left values alone, with `after` (whole
// chunks) behind the samples; the host is little-endian, as WAV is. Creates the file's
// directory.
inline void write_wav(const std::filesystem::path& file, const std::vector<wav_frame>& frames,
                      int channels = 2, uint32_t rate = 44100, const std::string& after = "") {
    auto put = [](std::ofstream& out, uint32_t v, int bytes) {
        out.write(reinterpret_cast<const char*>(&v), bytes);
    };
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    const auto data_bytes = static_cast<uint32_t>(frames.size() * 2 * channels);
    out.write("RIFF", 4);
    put(out, 36 + data_bytes + static_cast<uint32_t>(after.size()), 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, channels, 2);
    put(out, rate, 4);
    put(out, rate * 2 * channels, 4);
    put(out, 2 * channels, 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, data_bytes, 4);
    for (const wav_frame& f : frames) {
        put(out, static_cast<uint16_t>(f.left), 2);
        if (channels == 2) put(out, static_cast<uint16_t>(f.right), 2);
    }
    out << after;
}
