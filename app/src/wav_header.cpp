/*
 * Finds the format and the samples of a RIFF/WAVE file and writes a minimal header from them. Both
 * entry points, over a path and over memory, hand the same parser a total size and a function that
 * reads bytes at an offset. The parser holds each chunk against that size, checks the format once
 * both needed chunks are found, and fills in the caller's info only on success.
 */
#include "wav_header.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "regular_file.h"

namespace {

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 0x34
// 0x12 gives 0x1234.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads n bytes at an offset of the file; false when they are not all there.
using reader = std::function<bool(uint64_t offset, uint8_t* out, size_t n)>;

wav_status invalid(std::string* reason, const std::string& why) {
    *reason = why;
    return wav_status::invalid;
}

// Returns the reason for refusing the format, or an empty string when it is accepted. Acceptance
// implies a block alignment of at least 1, which parse relies on when it divides.
std::string check_format(const wav_info& w) {
    if (w.format != kPcm && w.format != kFloat)
        return "unsupported sample format " + std::to_string(w.format);
    if (w.channels < 1 || w.channels > 8) return std::to_string(w.channels) + " channels";
    if (w.sample_rate < 8000 || w.sample_rate > 192000)
        return "sample rate " + std::to_string(w.sample_rate) + " Hz";
    const bool bits_ok = w.format == kPcm ? (w.bits_per_sample == 8 || w.bits_per_sample == 16 ||
                                             w.bits_per_sample == 24 || w.bits_per_sample == 32)
                                          : (w.bits_per_sample == 32 || w.bits_per_sample == 64);
    if (!bits_ok) return std::to_string(w.bits_per_sample) + " bits per sample";
    // Stereo at 16 bits must give 2 * 2 = 4.
    if (w.block_align != w.channels * (w.bits_per_sample / 8))
        return "block alignment " + std::to_string(w.block_align);
    return "";
}

// Walks the chunks after "RIFF....WAVE": the format chunk and the data chunk must both be
// there and lie wholly within the file; other chunks are skipped.
wav_status parse(const reader& read, uint64_t file_size, wav_info* info, std::string* reason) {
    uint8_t head[12];
    if (file_size < 12) return invalid(reason, "not a RIFF/WAVE file");
    if (!read(0, head, 12)) return wav_status::unreadable;
    if (std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
        return invalid(reason, "not a RIFF/WAVE file");
    wav_info w{};
    bool have_format = false, have_data = false;
    uint64_t at = 12;
    // Ends as soon as both chunks are found, in either order, so whatever follows them is not
    // looked at.
    while (at + 8 <= file_size && !(have_format && have_data)) {
        uint8_t chunk[8];
        if (!read(at, chunk, 8)) return wav_status::unreadable;
        const uint64_t size = le32(chunk + 4);
        const uint64_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap.
        if (size > file_size - body) {
            return invalid(reason, "chunk '" + std::string(chunk, chunk + 4) +
                                       "' runs past the end of the file");
        }
        if (!std::memcmp(chunk, "fmt ", 4)) {
            // Zeroed because a plain format chunk has only 16 bytes; of a chunk longer than 40 the
            // rest is ignored.
            uint8_t f[40] = {};
            if (size < 16) return invalid(reason, "format chunk too short");
            if (!read(body, f, size < 40 ? size : 40)) return wav_status::unreadable;
            w.format = le16(f);
            w.channels = le16(f + 2);
            w.sample_rate = le32(f + 4);
            w.block_align = le16(f + 12);
            w.bits_per_sample = le16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its
            // sub-format GUID.
            if (w.format == kExtensible) w.format = size >= 40 ? le16(f + 24) : 0;
            have_format = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            w.data_offset = body;
            w.data_bytes = size;
            have_data = true;
        }
        // A chunk of 5 bytes puts the next header at body + 6.
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (!have_format) return invalid(reason, "no format chunk");
    if (!have_data) return invalid(reason, "no data chunk");
    if (const std::string bad = check_format(w); !bad.empty()) return invalid(reason, bad);
    // Only whole frames count: with 4-byte frames, 1002 bytes become 1000. This must follow
    // check_format, which rules out a zero divisor.
    w.data_bytes -= w.data_bytes % w.block_align;
    if (w.data_bytes == 0) return invalid(reason, "no samples");
    *info = w;
    return wav_status::ok;
}

}  // namespace

wav_status wav_parse_info(const uint8_t* bytes, size_t size, wav_info* info, std::string* reason) {
    const reader read = [&](uint64_t offset, uint8_t* out, size_t n) {
        // The offset is tested first, so that size - offset cannot wrap.
        if (offset > size || n > size - offset) return false;
        std::memcpy(out, bytes + offset, n);
        return true;
    };
    return parse(read, size, info, reason);
}

void wav_plain_header(const wav_info& info, uint8_t out[WAV_PLAIN_HEADER_BYTES]) {
    auto put16 = [&out](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    const uint32_t data_bytes = static_cast<uint32_t>(info.data_bytes);  // from a 32-bit size
    std::memcpy(out, "RIFF", 4);
    // The RIFF size saturates for a data chunk of nearly 4 GB; readers take the chunks' sizes.
    put32(4, data_bytes > UINT32_MAX - 36 ? UINT32_MAX : data_bytes + 36);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, info.format);
    put16(22, info.channels);
    put32(24, info.sample_rate);
    // At most 192,000 * 64 = 12,288,000 for a checked format, well within 32 bits.
    put32(28, info.sample_rate * info.block_align);
    put16(32, info.block_align);
    put16(34, info.bits_per_sample);
    std::memcpy(out + 36, "data", 4);
    put32(40, data_bytes);
}

namespace {
// Reads a file through a window of 64 KiB: chunk headers that lie close together come from
// memory, and a skip past the window costs one seek, so walking many small chunks makes few
// system calls.
class file_window {
  public:
    explicit file_window(std::FILE* file) : file_(file) {}
    bool read(uint64_t offset, uint8_t* out, size_t n) {
        // Tests n against the length first so that length_ - n cannot wrap. In a full window from
        // offset 0, 8 bytes at 65530 would cross its end (65530 > 65528), so the window is
        // reloaded from there.
        if (offset >= start_ && n <= length_ && offset - start_ <= length_ - n) {
            std::memcpy(out, window_ + (offset - start_), n);
            return true;
        }
        if (offset > static_cast<uint64_t>(INT64_MAX) ||
            fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
            return false;
        // A read larger than the window goes straight to the caller and leaves the window's
        // contents valid.
        if (n > sizeof window_) return std::fread(out, 1, n, file_) == n;
        start_ = offset;
        length_ = std::fread(window_, 1, sizeof window_, file_);
        // Near the end of the file the window is only partly filled; length_ records how much of
        // it counts.
        if (n > length_) return false;
        std::memcpy(out, window_, n);
        return true;
    }

  private:
    std::FILE* file_;
    uint64_t start_ = 0;
    size_t length_ = 0;
    uint8_t window_[64 * 1024];
};
}  // namespace

wav_status wav_read_info(const char* path, wav_info* info, std::string* reason) {
    std::FILE* f = fopen_regular_file(path);
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0) {
        if (f) std::fclose(f);
        *reason = "cannot be opened";
        return wav_status::unreadable;
    }
    const uint64_t file_size = static_cast<uint64_t>(st.st_size);
    // Kept on the heap, since the object contains its 64 KiB buffer.
    auto window = std::make_unique<file_window>(f);
    const reader read = [&](uint64_t offset, uint8_t* out, size_t n) {
        return window->read(offset, out, n);
    };
    const wav_status status = parse(read, file_size, info, reason);
    std::fclose(f);
    // The parser gives a reason only for invalid files, so a failed read gets its text here.
    if (status == wav_status::unreadable && reason->empty()) *reason = "cannot be read";
    return status;
}
