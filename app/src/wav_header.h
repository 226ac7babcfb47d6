// The header of a RIFF/WAVE file, read and checked before any decoder sees the file: SDL's own
// WAV loader divides by the channel count and sizes its buffers from the header unchecked, and
// trusts the counts inside loop-point and tag chunks. The player hands it a plain header built
// from the checked format instead of the file's own, followed by the file's samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct wav_info {
    uint16_t format;           // 1: integer PCM, 3: IEEE float (also when given as extensible)
    uint16_t channels;         // 1..8
    uint32_t sample_rate;      // 8,000..192,000 Hz
    uint16_t bits_per_sample;  // PCM 8, 16, 24 or 32; float 32 or 64
    uint16_t block_align;      // bytes per frame: channels * bits / 8
    uint64_t data_offset;      // file offset of the first sample
    uint64_t data_bytes;       // whole frames only: a trailing partial frame is left out
};

enum class wav_status { ok, unreadable, invalid };

// Reads the chunks of the file at path. unreadable: the file cannot be opened or read;
// invalid: it is not a usable WAV file, with a short reason ("0 channels") in *reason.
wav_status wav_read_info(const char* path, wav_info* info, std::string* reason);
// The same over a whole file held in memory.
wav_status wav_parse_info(const uint8_t* bytes, size_t size, wav_info* info, std::string* reason);

// The 44-byte header of a plain WAV file (a format chunk of 16 bytes, then the data chunk)
// holding exactly the samples info describes, format 1 or 3 as info gives it.
constexpr size_t WAV_PLAIN_HEADER_BYTES = 44;
void wav_plain_header(const wav_info& info, uint8_t out[WAV_PLAIN_HEADER_BYTES]);
