// The recording's colour conversion: BT.709 limited-range Y'CbCr 4:2:0 from enlarged frames,
// against published values and against a plain double-precision reference on the enlarged
// picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "frame_convert.h"
#include <marzipan/gfx.h>

namespace {
struct Planes {
    int width, height;
    std::vector<uint8_t> y, cb, cr;
    explicit Planes(int scale)
        : width(GFX_WIDTH * scale),
          height(GFX_HEIGHT * scale),
          y(static_cast<size_t>(width) * height),
          cb(y.size() / 4),
          cr(y.size() / 4) {}
    yuv420_planes view() { return {y.data(), cb.data(), cr.data(), width, width / 2, width / 2}; }
};

struct NamedColour {
    const char* name;
    uint32_t pixel;  // 0xRRGGBBAA
    uint8_t y, cb, cr;
};

class FlatColour : public testing::TestWithParam<NamedColour> {};

// Every value of a flat frame is the colour's published BT.709 triple, whatever the alpha byte
// (lit 3D pixels carry alpha 0) and the scale.
TEST_P(FlatColour, GivesItsPublishedValues) {
    const NamedColour& c = GetParam();
    for (const uint32_t alpha : {0x00u, 0xFFu, 0x5Au}) {
        std::vector<uint32_t> frame(GFX_FRAME_PIXELS, (c.pixel & 0xFFFFFF00u) | alpha);
        for (const int scale : {1, 3}) {
            Planes p(scale);
            frame_to_yuv420(frame.data(), scale, p.view());
            for (uint8_t v : p.y) ASSERT_EQ(v, c.y) << "alpha " << alpha << ", scale " << scale;
            for (uint8_t v : p.cb) ASSERT_EQ(v, c.cb) << "alpha " << alpha << ", scale " << scale;
            for (uint8_t v : p.cr) ASSERT_EQ(v, c.cr) << "alpha " << alpha << ", scale " << scale;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bt709, FlatColour,
                         testing::Values(NamedColour{"Black", 0x000000FF, 16, 128, 128},
                                         NamedColour{"White", 0xFFFFFFFF, 235, 128, 128},
                                         NamedColour{"Red", 0xFF0000FF, 63, 102, 240},
                                         NamedColour{"Green", 0x00FF00FF, 173, 42, 26},
                                         NamedColour{"Blue", 0x0000FFFF, 32, 240, 118},
                                         NamedColour{"Yellow", 0xFFFF00FF, 219, 16, 138},
                                         NamedColour{"Cyan", 0x00FFFFFF, 188, 154, 16},
                                         NamedColour{"Magenta", 0xFF00FFFF, 78, 214, 230}),
                         [](const auto& info) { return std::string(info.param.name); });

// Chroma is the mean of the 2x2 block, not one of its pixels: red, green, blue and black
// average to grey.
TEST(ChromaBlock, IsTheMeanOfItsFourPixels) {
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS, 0x000000FF);
    frame[0] = 0xFF0000FF;
    frame[1] = 0x00FF00FF;
    frame[GFX_WIDTH] = 0x0000FFFF;
    Planes p(1);
    frame_to_yuv420(frame.data(), 1, p.view());
    EXPECT_EQ(p.cb[0], 128);
    EXPECT_EQ(p.cr[0], 128);
    EXPECT_EQ(p.y[0], 63);
    EXPECT_EQ(p.y[1], 173);
    EXPECT_EQ(p.y[p.width], 32);
    EXPECT_EQ(p.y[p.width + 1], 16);
}

// A double-precision reference on the enlarged picture itself: nearest-neighbour enlargement,
// then Y' per pixel and Cb, Cr from each 2x2 block's mean, rounded to nearest. Values whose
// exact result lies on a rounding boundary (within 1e-6) are left out: double arithmetic may
// put them on either side.
class ScaledConversion : public testing::TestWithParam<int> {};

TEST_P(ScaledConversion, MatchesReferenceOnTheEnlargedPicture) {
    const int scale = GetParam();
    std::mt19937 random(1234 + scale);
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    for (uint32_t& px : frame) px = random();
    Planes p(scale);
    frame_to_yuv420(frame.data(), scale, p.view());

    auto pixel = [&](int x, int y) { return frame[(y / scale) * GFX_WIDTH + x / scale]; };
    auto channels = [](uint32_t px, double* r, double* g, double* b) {
        *r = px >> 24;
        *g = (px >> 16) & 0xFF;
        *b = (px >> 8) & 0xFF;
    };
    int compared = 0, mismatched = 0;
    auto check = [&](double exact, uint8_t got) {
        const double frac = exact - std::floor(exact);
        if (std::fabs(frac - 0.5) < 1e-6) return;
        compared++;
        mismatched += got != static_cast<uint8_t>(std::floor(exact + 0.5));
    };
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            double r, g, b;
            channels(pixel(x, y), &r, &g, &b);
            check(16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255, p.y[y * p.width + x]);
        }
    for (int by = 0; by < p.height / 2; by++)
        for (int bx = 0; bx < p.width / 2; bx++) {
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; k++) {
                double pr, pg, pb;
                channels(pixel(2 * bx + k % 2, 2 * by + k / 2), &pr, &pg, &pb);
                r += pr / 4, g += pg / 4, b += pb / 4;
            }
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const size_t at = static_cast<size_t>(by) * (p.width / 2) + bx;
            check(128 + 224 * (b - luma) / (1.8556 * 255), p.cb[at]);
            check(128 + 224 * (r - luma) / (1.5748 * 255), p.cr[at]);
        }
    EXPECT_GT(compared, p.width * p.height);
    EXPECT_EQ(mismatched, 0) << "of " << compared << " values";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledConversion, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& info) {
                             return "scale_" + std::to_string(info.param);
                         });
}  // namespace
