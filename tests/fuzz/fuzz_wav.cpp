// The WAV header check on any bytes: what it accepts is a format SDL_mixer can play, with the
// samples inside the file, and the plain header the player builds reads back the same.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wav_info info{};
    std::string reason;
    const wav_status status = wav_parse_info(data, size, &info, &reason);
    FUZZ_CHECK(status != wav_status::unreadable);  // memory never fails to read
    if (status == wav_status::invalid) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(info.format == 1 || info.format == 3);
    FUZZ_CHECK(info.channels >= 1 && info.channels <= 8);
    FUZZ_CHECK(info.sample_rate >= 8000 && info.sample_rate <= 192000);
    FUZZ_CHECK(info.bits_per_sample >= 8 && info.bits_per_sample % 8 == 0);
    FUZZ_CHECK(info.block_align == info.channels * info.bits_per_sample / 8);
    FUZZ_CHECK(info.data_bytes > 0 && info.data_bytes % info.block_align == 0);
    FUZZ_CHECK(info.data_offset <= size && info.data_bytes <= size - info.data_offset);

    std::vector<uint8_t> plain(WAV_PLAIN_HEADER_BYTES);
    wav_plain_header(info, plain.data());
    plain.insert(plain.end(), data + info.data_offset, data + info.data_offset + info.data_bytes);
    wav_info again{};
    FUZZ_CHECK(wav_parse_info(plain.data(), plain.size(), &again, &reason) == wav_status::ok);
    FUZZ_CHECK(again.format == info.format && again.channels == info.channels &&
               again.sample_rate == info.sample_rate &&
               again.bits_per_sample == info.bits_per_sample &&
               again.block_align == info.block_align && again.data_bytes == info.data_bytes &&
               again.data_offset == WAV_PLAIN_HEADER_BYTES);
    return 0;
}
