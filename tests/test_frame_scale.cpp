// The whole-pixel scaler against a plain reference: every scale the SIMD rows cover and one
// beyond, whole pictures and parts clipped on every side, with and without the alpha fill.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frame_scale.h"
#include <marzipan/gfx.h>

namespace {
std::vector<uint32_t> noise_frame() {
    std::mt19937 random(7);
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    for (uint32_t& p : frame) p = random();
    return frame;
}

struct ScaleCase {
    const char* name;
    int scale;
    frame_scale_part part;  // in enlarged coordinates; may reach outside the picture
    uint32_t fill;
    frame_scale_stores stores = frame_scale_stores::cached;
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameScale : public testing::TestWithParam<ScaleCase> {};

// The destination is the part's size with a guard band around it: pixels the part maps to
// outside the picture and the guard stay untouched, every other pixel is its source pixel
// shifted down a byte, with the fill.
TEST_P(FrameScale, EqualsNearestNeighbourAndWritesNothingElse) {
    const ScaleCase& c = GetParam();
    const std::vector<uint32_t> frame = noise_frame();
    const int w = c.part.x1 - c.part.x0, h = c.part.y1 - c.part.y0;
    constexpr int kGuard = 5;
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    const int stride_pixels = w + 2 * kGuard + 3;  // rows not packed
    std::vector<uint32_t> out(static_cast<size_t>(stride_pixels) * (h + 2 * kGuard), kUntouched);
    uint32_t* origin = out.data() + kGuard * stride_pixels + kGuard;
    frame_scale_xrgb(frame.data(), c.scale, c.part, reinterpret_cast<uint8_t*>(origin),
                     static_cast<ptrdiff_t>(stride_pixels) * 4, c.fill, c.stores);

    const int pw = GFX_WIDTH * c.scale, ph = GFX_HEIGHT * c.scale;
    int wrong = 0, written = 0;
    for (int oy = -kGuard; oy < h + kGuard; oy++)
        for (int ox = -kGuard; ox < w + kGuard; ox++) {
            const int x = c.part.x0 + ox, y = c.part.y0 + oy;
            const bool inside =
                ox >= 0 && ox < w && oy >= 0 && oy < h && x >= 0 && x < pw && y >= 0 && y < ph;
            const uint32_t want =
                inside ? (frame[(y / c.scale) * GFX_WIDTH + x / c.scale] >> 8) | c.fill
                       : kUntouched;
            const uint32_t got = origin[oy * stride_pixels + ox];
            if (got != want && wrong++ < 3)
                ADD_FAILURE() << "at (" << ox << ", " << oy << "): " << std::hex << got << ", want "
                              << want;
            written += inside;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(written, 0);
}

constexpr frame_scale_part whole(int s) {
    return {0, 0, GFX_WIDTH * s, GFX_HEIGHT * s};
}

const ScaleCase kCases[] = {
    {"Scale1", 1, whole(1), 0},
    {"Scale2", 2, whole(2), 0},
    {"Scale3", 3, whole(3), 0},
    {"Scale3Opaque", 3, whole(3), 0xFF000000u},
    {"Scale4", 4, whole(4), 0},
    {"Scale5", 5, whole(5), 0},
    {"Scale6", 6, whole(6), 0},
    {"Scale7", 7, whole(7), 0},
    {"Scale8", 8, whole(8), 0},
    {"Scale9", 9, whole(9), 0xFF000000u},
    // A window smaller than the picture at scale 1, centred: both sides cut.
    {"CutOnAllSides", 1, {37, 11, 37 + 500, 11 + 300}, 0},
    // The picture centred in a larger surface: the part reaches out on every side.
    {"LargerThanPicture", 2, {-13, -7, 2 * GFX_WIDTH + 21, 2 * GFX_HEIGHT + 4}, 0},
    // Columns starting inside a source pixel's block, rows ending inside one.
    {"MidBlock", 3, {4, 2, 3 * GFX_WIDTH - 5, 3 * GFX_HEIGHT - 1}, 0xFF000000u},
    // Streamed: some rows start 16-byte aligned (streamed), the others not (stored cached).
    {"Scale1Streamed", 1, whole(1), 0, frame_scale_stores::streaming},
    {"Scale3Streamed", 3, whole(3), 0xFF000000u, frame_scale_stores::streaming},
    {"Scale8Streamed", 8, whole(8), 0, frame_scale_stores::streaming},
    {"LargerStreamed",
     2,
     {-13, -7, 2 * GFX_WIDTH + 21, 2 * GFX_HEIGHT + 4},
     0,
     frame_scale_stores::streaming},
};

INSTANTIATE_TEST_SUITE_P(Parts, FrameScale, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing at all is written for a part outside the picture or a scale below 1.
TEST(FrameScaleEdges, EmptyPartsAndBadScalesWriteNothing) {
    const std::vector<uint32_t> frame = noise_frame();
    uint32_t out[16];
    for (const auto& [scale, part] : {std::pair{0, whole(1)}, std::pair{-2, whole(1)},
                                      std::pair{1, frame_scale_part{640, 0, 650, 4}},
                                      std::pair{2, frame_scale_part{-20, -20, 0, 0}},
                                      std::pair{3, frame_scale_part{5, 5, 5, 9}}}) {
        std::fill(std::begin(out), std::end(out), 0x12345678u);
        frame_scale_xrgb(frame.data(), scale, part, reinterpret_cast<uint8_t*>(out), 16);
        for (uint32_t p : out) EXPECT_EQ(p, 0x12345678u) << "scale " << scale;
    }
}
}  // namespace
