// The WAV header check that stands between the music file and SDL_mixer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/fifo.h"
#include "support/temp_dir.h"
#include "wav_header.h"

namespace {

// Builds WAV files byte by byte in memory and checks what the header parser makes of them. Small
// append helpers write numbers, ids and chunks into one growing vector, and riff() puts the outer
// header around them. The table cases go straight to wav_parse_info; for a usable file the parsed
// result is turned into a plain header, joined to the samples and parsed again, and both results
// must agree. The later tests write such bytes to a temporary directory and go through
// wav_read_info, which also has to cope with paths that are no ordinary file.
struct Fmt {
    uint16_t tag = 1, channels = 2;
    uint32_t rate = 44100;
    uint16_t align = 4, bits = 16;
};

// Appends the low bytes of v, least significant first, whatever the host's byte order: put(b,
// 0xFFFE, 2) adds FE FF. Higher bytes are dropped, and bytes may be at most 4, the width of v.
void put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so a shorter id needs its padding written out,
// as in "fmt ".
void put_id(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}
// Appends 24 bytes, an 8-byte chunk header and a 16-byte body. The fields are written as given, so
// a case can pass values that contradict each other.
void put_fmt(std::vector<uint8_t>& b, const Fmt& f) {
    put_id(b, "fmt ");
    put(b, 16, 4);
    put(b, f.tag, 2);
    put(b, f.channels, 2);
    put(b, f.rate, 4);
    // Unsigned arithmetic, so a huge rate wraps instead of failing: 4000000000 * 4 is stored as
    // 3115098112.
    put(b, f.rate * f.align, 4);
    put(b, f.align, 2);
    put(b, f.bits, 2);
}
// The declared size and the bytes really added are separate, so a case can promise more than the
// file holds. No pad byte follows an odd size.
void put_data(std::vector<uint8_t>& b, uint32_t declared, uint32_t actual) {
    put_id(b, "data");
    put(b, declared, 4);
    b.insert(b.end(), actual, 0x11);
}
// RIFF header around the chunks, with the RIFF size filled in.
std::vector<uint8_t> riff(const std::function<void(std::vector<uint8_t>&)>& chunks) {
    std::vector<uint8_t> b;
    put_id(b, "RIFF");
    // Placeholder, overwritten once the chunks are in and the length is known.
    put(b, 0, 4);
    put_id(b, "WAVE");
    chunks(b);
    // The RIFF size leaves out the id and the size field itself: 400 data bytes make a file of 444
    // and a size of 436.
    const uint32_t size = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}
std::vector<uint8_t> plain(const Fmt& f, uint32_t data = 400) {
    return riff([&](auto& b) {
        put_fmt(b, f);
        put_data(b, data, data);
    });
}

struct HeaderCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;  // "" when the file is usable
};

class WavHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(WavHeader, AcceptsUsableFilesAndNamesWhatIsWrongWithTheRest) {
    const HeaderCase& c = GetParam();
    wav_info info{};
    std::string reason;
    const wav_status status = wav_parse_info(c.file.data(), c.file.size(), &info, &reason);
    if (*c.reason == '\0') {
        EXPECT_EQ(status, wav_status::ok) << reason;
        EXPECT_GT(info.data_bytes, 0u);
        EXPECT_LE(info.data_offset + info.data_bytes, c.file.size());
        // Whole frames only: 401 bytes with a block alignment of 4 must come back as 400.
        EXPECT_EQ(info.data_bytes % info.block_align, 0u);
        // What the player hands SDL_mixer: the plain header, then the samples.
        std::vector<uint8_t> plain(WAV_PLAIN_HEADER_BYTES);
        wav_plain_header(info, plain.data());
        plain.insert(plain.end(), c.file.begin() + info.data_offset,
                     c.file.begin() + info.data_offset + info.data_bytes);
        wav_info again{};
        // Stops here on failure, since the comparisons below mean nothing if the second parse did
        // not succeed.
        ASSERT_EQ(wav_parse_info(plain.data(), plain.size(), &again, &reason), wav_status::ok);
        EXPECT_EQ(again.format, info.format);
        EXPECT_EQ(again.channels, info.channels);
        EXPECT_EQ(again.sample_rate, info.sample_rate);
        EXPECT_EQ(again.bits_per_sample, info.bits_per_sample);
        EXPECT_EQ(again.block_align, info.block_align);
        // The samples must follow the rewritten header directly, wherever they were before; in the
        // extensible case they began at byte 68 (12 + 48 + 8).
        EXPECT_EQ(again.data_offset, WAV_PLAIN_HEADER_BYTES);
        EXPECT_EQ(again.data_bytes, info.data_bytes);
    } else {
        EXPECT_EQ(status, wav_status::invalid);
        EXPECT_EQ(reason, c.reason);
    }
}

std::vector<uint8_t> extensible(uint16_t sub_format, uint16_t bits) {
    return riff([&](auto& b) {
        put_id(b, "fmt ");
        put(b, 40, 4);
        // This tag says that the real format is in the sub-format field further down.
        put(b, 0xFFFE, 2);
        put(b, 2, 2);
        put(b, 48000, 4);
        put(b, 48000 * 2 * bits / 8, 4);
        put(b, 2 * bits / 8, 2);
        put(b, bits, 2);
        put(b, 22, 2);    // extension size
        put(b, bits, 2);  // valid bits
        put(b, 3, 4);     // channel mask
        put(b, sub_format, 2);
        // The rest of the 16-byte sub-format id stays zero, so extensible_float passes only if the
        // parser does not insist on the usual tail.
        for (int i = 0; i < 14; i++) b.push_back(0);
        put_data(b, 64, 64);
    });
}

// Several bad files break more than one rule, so the expected reason also pins the order of the
// checks. 65535_channels and bits_12 both have a block alignment that does not fit, yet the
// channels and the bits must be reported. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, WavHeader,
    testing::Values(
        HeaderCase{"pcm16_stereo", plain({}), ""},
        HeaderCase{"pcm8_mono_8k", plain({1, 1, 8000, 1, 8}), ""},
        HeaderCase{"float64_8ch_192k", plain({3, 8, 192000, 64, 64}, 640), ""},
        HeaderCase{"extensible_float", extensible(3, 32), ""},
        HeaderCase{"partial_last_frame_left_out", plain({}, 401), ""},
        HeaderCase{"list_chunk_with_odd_size_before_data", riff([](auto& b) {
                       put_fmt(b, {});
                       put_id(b, "LIST");
                       // The size does not count the pad byte. A parser that skipped just 3 bytes
                       // would read the next id one byte early and miss "data".
                       put(b, 3, 4);
                       b.insert(b.end(), {'a', 'b', 'c', 0});  // padded to even
                       put_data(b, 8, 8);
                   }),
                   ""},
        HeaderCase{"zero_channels", plain({1, 0, 44100, 0, 16}), "0 channels"},
        HeaderCase{"65535_channels", plain({1, 65535, 44100, 4, 16}), "65535 channels"},
        HeaderCase{"nine_channels", plain({1, 9, 44100, 18, 16}), "9 channels"},
        HeaderCase{"rate_zero", plain({1, 2, 0, 4, 16}), "sample rate 0 Hz"},
        HeaderCase{"rate_7999", plain({1, 2, 7999, 4, 16}), "sample rate 7999 Hz"},
        HeaderCase{"rate_huge", plain({1, 2, 4000000000u, 4, 16}), "sample rate 4000000000 Hz"},
        HeaderCase{"bits_zero", plain({1, 2, 44100, 0, 0}), "0 bits per sample"},
        HeaderCase{"bits_12", plain({1, 2, 44100, 4, 12}), "12 bits per sample"},
        HeaderCase{"float_16_bits", plain({3, 2, 44100, 4, 16}), "16 bits per sample"},
        HeaderCase{"block_align_wrong", plain({1, 2, 44100, 3, 16}), "block alignment 3"},
        HeaderCase{"adpcm", plain({2, 2, 44100, 4, 16}), "unsupported sample format 2"},
        HeaderCase{"extensible_without_sub_format", riff([](auto& b) {
                       // A 16-byte body has no room for a sub-format, and the expected reason
                       // reports it as 0.
                       put_fmt(b, {0xFFFE, 2, 44100, 4, 16});
                       put_data(b, 8, 8);
                   }),
                   "unsupported sample format 0"},
        HeaderCase{"data_past_end", riff([](auto& b) {
                       put_fmt(b, {});
                       put_data(b, 0x7FFFFFF0, 16);
                   }),
                   "chunk 'data' runs past the end of the file"},
        HeaderCase{"fmt_past_end", riff([](auto& b) {
                       put_id(b, "fmt ");
                       // The largest 32-bit size: rounding it up to even in 32 bits would wrap to
                       // 0 and hide the overrun.
                       put(b, 0xFFFFFFFF, 4);
                   }),
                   "chunk 'fmt ' runs past the end of the file"},
        HeaderCase{"fmt_too_short", riff([](auto& b) {
                       put_id(b, "fmt ");
                       put(b, 4, 4);
                       // Fills the 4-byte body with tag 1 and 0 channels; the short length must be
                       // reported before the channel count.
                       put(b, 1, 4);
                       put_data(b, 8, 8);
                   }),
                   "format chunk too short"},
        HeaderCase{"no_data", riff([](auto& b) { put_fmt(b, {}); }), "no data chunk"},
        HeaderCase{"no_format", riff([](auto& b) { put_data(b, 8, 8); }), "no format chunk"},
        HeaderCase{"empty_data", plain({}, 0), "no samples"},
        HeaderCase{"less_than_one_frame", plain({1, 2, 44100, 4, 16}, 3), "no samples"},
        HeaderCase{"empty_file", {}, "not a RIFF/WAVE file"},
        HeaderCase{"not_riff",
                   {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
                   "not a RIFF/WAVE file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavHeaderFile, ReadsTheSameAsMemoryAndTellsUnreadableFromInvalid) {
    const TempDir dir;
    const std::vector<uint8_t> good = plain({1, 1, 22050, 2, 16}, 100);
    const std::vector<uint8_t> bad = plain({1, 0, 44100, 0, 16});
    wav_info info{}, from_memory{};
    std::string reason;
    ASSERT_EQ(wav_parse_info(good.data(), good.size(), &from_memory, &reason), wav_status::ok);
    const std::string good_file = dir.write("good.wav", std::string(good.begin(), good.end()));
    ASSERT_EQ(wav_read_info(good_file.c_str(), &info, &reason), wav_status::ok) << reason;
    // Compares the whole struct, so a field added to wav_info is covered too.
    EXPECT_EQ(std::memcmp(&info, &from_memory, sizeof info), 0);
    const std::string bad_file = dir.write("bad.wav", std::string(bad.begin(), bad.end()));
    EXPECT_EQ(wav_read_info(bad_file.c_str(), &info, &reason), wav_status::invalid);
    EXPECT_EQ(reason, "0 channels");

    EXPECT_EQ(wav_read_info("/nonexistent/marzipan.wav", &info, &reason), wav_status::unreadable);
    EXPECT_EQ(wav_read_info("/", &info, &reason), wav_status::unreadable);  // a directory
    EXPECT_EQ(wav_read_info(nullptr, &info, &reason), wav_status::unreadable);
}

// A FIFO or a device where the music should be is refused before its open can block.
TEST(WavHeaderFile, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    const TempDir dir;
    const std::string fifo = dir.file("marzipan.wav");
    ASSERT_TRUE(make_fifo(fifo));
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        wav_info info{};
        std::string reason;
        // Starts as ok, so the check below fails if the call never gets to set it.
        wav_status status = wav_status::ok;
        EXPECT_TRUE(returns_without_blocking(fifo, [&] {
            status = wav_read_info(path.c_str(), &info, &reason);
        })) << path;
        EXPECT_EQ(status, wav_status::unreadable) << path;
        EXPECT_EQ(reason, "cannot be opened") << path;
    }
}

// 64 MB of empty chunks before the format and the data: walked through a window of the file,
// not one read and seek per chunk (28 to 64 ms per MB that way).
TEST(WavHeaderFile, ManyEmptyChunksAreWalkedQuickly) {
    const TempDir dir;
    // The RIFF size stays 0 here, so the walk must not take its end from that field.
    std::string file = "RIFF" + std::string(4, '\0') + "WAVE";
    // The explicit length keeps the four zero bytes; without it the string would end after "JUNK".
    const std::string empty_chunk("JUNK\0\0\0\0", 8);
    file.reserve(file.size() + (64 << 20) + 512);
    for (int i = 0; i < (64 << 20) / 8; i++) file += empty_chunk;
    const std::vector<uint8_t> tail = plain({1, 2, 44100, 4, 16}, 400);
    file.append(tail.begin() + 12, tail.end());  // its chunks, without the RIFF header
    const std::string path = dir.write("chunks.wav", file);
    wav_info info{};
    std::string reason;
    // Started after the file is written, so only the read is timed.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(wav_read_info(path.c_str(), &info, &reason), wav_status::ok) << reason;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(info.data_offset, file.size() - 400);
    EXPECT_EQ(info.data_bytes, 400u);
    // At 28 ms per MB, 64 MB would take about 1.8 s, so even the faster end of the slow way misses
    // this limit.
    EXPECT_LT(seconds, 1.0);
}

}  // namespace
