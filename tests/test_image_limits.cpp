// Pictures whose bytes ask for more than their header allows, and inputs that are not regular
// files, through the engine's picture loaders.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image_codec.h"
#include "support/fifo.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"
#include <marzipan/gfx.h>

namespace {

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const char* type, const std::string& body, uint32_t declared_length) {
    const std::string typed = type + body;
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
    return be32(declared_length) + typed + be32(crc);
}
std::string chunk(const char* type, const std::string& body) {
    return chunk(type, body, uint32_t(body.size()));
}

std::string deflated(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// A PNG of width x height, `bits` per sample, colour type `colour` (0 grey, 6 RGBA), whose
// one IDAT holds `raw` compressed, then whatever `tail` adds before IEND.
std::string png(uint32_t width, uint32_t height, int bits, int colour, const std::string& raw,
                const std::string& tail = "") {
    const std::string header =
        be32(width) + be32(height) + std::string{char(bits), char(colour), 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", deflated(raw)) + tail + chunk("IEND", "");
}

// Each row: the filter byte 0, then the samples.
std::string rows(uint32_t width, uint32_t height, int bytes_per_pixel, char value) {
    std::string r;
    for (uint32_t y = 0; y < height; y++) r += '\0' + std::string(width * bytes_per_pixel, value);
    return r;
}

struct DecodeCase {
    const char* name;
    std::string file;
    int width, height;  // what loads; 0 x 0 when refused
    long max_growth_mb;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeBudget : public testing::TestWithParam<DecodeCase> {};

// No allocation of a decode exceeds the bound taken from the picture's header, whatever its
// chunks and compressed stream declare; pictures that keep to their header load as before.
TEST_P(DecodeBudget, StaysWithinWhatTheHeaderAllows) {
    const DecodeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write(std::string(c.name) + ".png", c.file);
    const size_t bound =
        gfx_detail::decode_allocation_bound(c.width ? c.width : 2, c.height ? c.height : 2);
    gfx_image image{};
    const long long largest = largest_allocation([&] { gfx_loadimage(path.c_str(), &image); });
    if (largest >= 0) {
        EXPECT_LE(largest, static_cast<long long>(bound));
    }
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.data != nullptr, c.width > 0);
    gfx_free_image(&image);

    const long growth = peak_growth_mb([&] {
        gfx_image in_child{};
        gfx_loadimage(path.c_str(), &in_child);
        gfx_free_image(&in_child);
    });
    EXPECT_GE(growth, 0);
    EXPECT_LE(growth, c.max_growth_mb);
}

// A 2x2 RGBA picture: the first IDAT holds its rows, a second declares 0x4154AE16 bytes and
// ends the file (79 bytes in all).
std::string second_idat_declaring_a_gigabyte() {
    const std::string header = be32(2) + be32(2) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", deflated(rows(2, 2, 4, '\x40'))) + be32(0x4154AE16) + "IDAT" +
           std::string(4, '\x11');
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeBudget,
    testing::Values(
        DecodeCase{"second_idat_declares_1_gib", second_idat_declaring_a_gigabyte(), 0, 0, 8},
        // 128 MiB of zeros compress to about 128 KB; the header allows 2x2 pixels.
        DecodeCase{"stream_inflates_to_128_mib", png(2, 2, 8, 6, std::string(128 << 20, '\0')), 0,
                   0, 8},
        DecodeCase{"grey_8_bit_944x20", png(944, 20, 8, 0, rows(944, 20, 1, '\x7F')), 944, 20, 8},
        DecodeCase{"rgba_16_bit_1024x1024", png(1024, 1024, 16, 6, rows(1024, 1024, 8, '\x33')),
                   1024, 1024, 64}),
    [](const auto& info) { return std::string(info.param.name); });

// One grey byte per pixel, as the scroller's font sheet is read, within the same limits.
TEST(LoadSamples, DecodesTheChannelsAskedForWithinTheLimits) {
    TempDir dir;
    std::string grey = rows(3, 2, 1, '\0');
    grey[1] = '\x01';
    grey[2] = '\x80';
    grey[3] = '\xFF';
    const std::string path = dir.write("sheet.png", png(3, 2, 8, 0, grey));
    int32_t w = -1, h = -1;
    uint8_t* samples = gfx_load_samples(path.c_str(), 1, &w, &h);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(samples, samples + 6),
              (std::vector<uint8_t>{1, 128, 255, 0, 0, 0}));
    gfx_free_samples(samples);

    const std::string huge = dir.write("huge.png", png(20000, 20000, 8, 0, ""));
    for (int channels : {0, 5}) {
        w = h = -1;
        EXPECT_EQ(gfx_load_samples(path.c_str(), channels, &w, &h), nullptr) << channels;
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    w = h = -1;
    EXPECT_EQ(gfx_load_samples(huge.c_str(), 1, &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// A FIFO, a directory or a device where a picture should be is refused before anything blocks
// or is read; both loaders leave no pixels.
TEST(LoadImage, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.png");
    ASSERT_TRUE(make_fifo(fifo));
    std::filesystem::create_directories(dir.file("directory.png"));
    for (const std::string& path : {fifo, dir.file("directory.png"), std::string("/dev/zero")}) {
        gfx_image image{};
        uint8_t* samples = nullptr;
        int32_t w = -1, h = -1;
        EXPECT_TRUE(returns_without_blocking(fifo, [&] {
            gfx_loadimage(path.c_str(), &image);
            samples = gfx_load_samples(path.c_str(), 1, &w, &h);
        })) << path;
        EXPECT_EQ(image.data, nullptr) << path;
        EXPECT_EQ(samples, nullptr) << path;
        EXPECT_EQ(w, 0) << path;
    }
}

}  // namespace
