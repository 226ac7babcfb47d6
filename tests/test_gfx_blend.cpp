// Colours and blending: gfx_rgb/gfx_rgba, the alpha-blended and additive spans, rectangles and
// images, checked pixel for pixel against the formulas gfx.h states, with their clipping.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "support/frame_fixture.h"
#include "support/guarded_frame.h"

namespace {

// ---- gfx_rgb / gfx_rgba -----------------------------------------------------------------------

static_assert(gfx_rgb(0x12, 0x34, 0x56) == 0x123456FFu);
static_assert(gfx_rgba(255, 0, 128, 7) == 0xFF008007u);
static_assert(gfx_rgba(-1, 256, 1000, INT_MIN) == 0x00FFFF00u);  // clamped into 0..255
static_assert(gfx_rgba(INT_MAX, 0, 0, 300) == 0xFF0000FFu);

// ---- Formulas: one pixel of a known destination ----------------------------------------------

struct PixelCase {
    const char* name;
    uint32_t dest, colour;
    uint32_t alpha, add;  // the pixel after the alpha form and after the additive form
};

// Worked by hand from the formulas: alpha c = (s*a + d*(255-a) + 127) / 255, its alpha byte
// a + (da*(255-a) + 127) / 255; additive c = min(255, d + (s*a + 127) / 255), min(255, da + a).
const PixelCase kPixels[] = {
    {"alpha_0_leaves_the_pixel", 0x11223344, 0xFFFFFF00, 0x11223344, 0x11223344},
    {"alpha_255_is_the_colour", 0x11223344, 0xA0B0C0FF, 0xA0B0C0FF, 0xB1D2F3FF},
    // s = 200, d = 100, a = 128: (25600 + 12700 + 127) / 255 = 150; add 100 + 100 = 200.
    {"half_way", 0x64646400, 0xC8C8C880, 0x96969680, 0xC8C8C880},
    // Rounding: s = 1, d = 0, a = 128: (128 + 127) / 255 = 1; a = 127: 254 / 255 = 0.
    {"rounds_to_nearest_up", 0x00000000, 0x01010180, 0x01010180, 0x01010180},
    {"rounds_to_nearest_down", 0x00000000, 0x0101017F, 0x0000007F, 0x0000007F},
    // Additive saturates per channel: 200 + 100 -> 255, 10 + 20 stays 30, 255 + 0 = 255.
    {"saturates_per_channel", 0xC80AFF00, 0x641400FF, 0x641400FF, 0xFF1EFFFF},
    // The stored alpha byte: da = 200, a = 100: 100 + (200*155 + 127) / 255 = 222; add: 255.
    {"alpha_byte_as_coverage", 0x000000C8, 0x00000064, 0x000000DE, 0x000000FF},
    // Every channel separately: d = (10, 20, 30), s = (250, 128, 0), a = 64.
    // alpha: (16000+1910+127)/255 = 70, (8192+3820+127)/255 = 47, (0+5730+127)/255 = 22
    // add:   10 + (16000+127)/255 = 73, 20 + (8192+127)/255 = 52, 30 + 127/255 = 30
    {"channels_apart", 0x0A141E00, 0xFA800040, 0x462F1640, 0x49341E40},
};

void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class BlendPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(BlendPixel, EveryFormGivesTheStatedValue) {
    const PixelCase& c = GetParam();
    struct Form {
        const char* name;
        void (*draw)(uint32_t* frame, uint32_t colour);  // draws over pixel (5, 7)
        bool additive;
    };
    const Form forms[] = {
        {"hline_alpha", [](uint32_t* f, uint32_t k) { gfx_hline_alpha(f, 5, 5, 7, k); }, false},
        {"hline_add", [](uint32_t* f, uint32_t k) { gfx_hline_add(f, 5, 5, 7, k); }, true},
        {"fillrect_alpha", [](uint32_t* f, uint32_t k) { gfx_fillrect_alpha(f, 5, 7, 1, 1, k); },
         false},
        {"fillrect_add", [](uint32_t* f, uint32_t k) { gfx_fillrect_add(f, 5, 7, 1, 1, k); }, true},
        {"drawimage_alpha",
         [](uint32_t* f, uint32_t k) {
             uint8_t t[4] = {uint8_t(k >> 24), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)};
             const gfx_image one{t, 1, 1};
             gfx_drawimage_alpha(f, &one, 5, 7);
         },
         false},
        {"drawimage_add",
         [](uint32_t* f, uint32_t k) {
             uint8_t t[4] = {uint8_t(k >> 24), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)};
             const gfx_image one{t, 1, 1};
             gfx_drawimage_add(f, &one, 5, 7);
         },
         true},
    };
    for (const Form& form : forms) {
        TestFrame frame;
        frame.px[7 * GFX_WIDTH + 5] = c.dest;
        form.draw(frame.data(), c.colour);
        EXPECT_EQ(frame.at(5, 7), form.additive ? c.add : c.alpha) << form.name;
        PixelSet others = frame.changed();
        others.erase({5, 7});
        EXPECT_TRUE(others.empty()) << form.name;
        EXPECT_TRUE(frame.guard_intact()) << form.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, BlendPixel, testing::ValuesIn(kPixels),
                         [](const auto& info) { return std::string(info.param.name); });

// Every source and destination byte and alpha against the stated integer formulas, through the
// span (red channel; the others share the code path, checked above).
TEST(BlendFormulas, AllBytesAgainstTheStatedIntegerFormulas) {
    std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    for (uint32_t a = 0; a < 256; a += 3) {
        for (uint32_t s = 0; s < 256; s++) {
            for (uint32_t d = 0; d < 256; d++) frame[d] = d << 24 | d;  // red d, alpha byte d
            gfx_hline_alpha(frame.data(), 0, 255, 0, s << 24 | a);
            for (uint32_t d = 256; d < 512; d++) frame[d] = (d - 256) << 24 | (d - 256);
            gfx_hline_add(frame.data(), 256, 511, 0, s << 24 | a);
            for (uint32_t d = 0; d < 256; d++) {
                const uint32_t blended = frame[d], added = frame[256 + d];
                if (a == 0) {
                    ASSERT_EQ(blended, d << 24 | d);
                    ASSERT_EQ(added, d << 24 | d);
                    continue;
                }
                ASSERT_EQ(blended >> 24, (s * a + d * (255 - a) + 127) / 255) << s << " " << d;
                ASSERT_EQ(blended & 0xFF, a + (d * (255 - a) + 127) / 255);
                ASSERT_EQ(added >> 24, std::min(255u, d + (s * a + 127) / 255)) << s << " " << d;
                ASSERT_EQ(added & 0xFF, std::min(255u, d + a));
            }
        }
    }
}

// ---- Coverage and clipping: exactly the pixels of the plain forms ------------------------------

struct CoverCase {
    const char* name;
    int x, y, w, h;  // rectangle; spans use x .. x + w - 1 on row y (w may be anything)
};

const CoverCase kCovers[] = {
    {"inside", 10, 20, 4, 3},
    {"left_edge", -3, 5, 6, 2},
    {"right_edge", 636, 5, 10, 2},
    {"top_edge", 100, -2, 3, 4},
    {"bottom_edge", 100, 357, 3, 10},
    {"all_edges", -5, -5, 700, 400},
    {"empty_width", 10, 10, 0, 5},
    {"negative_size", 10, 10, -4, -4},
    {"off_left", -50, 10, 20, 5},
    {"off_right", 640, 10, 5, 5},
    {"off_top", 10, -10, 5, 10},
    {"off_bottom", 10, 360, 5, 5},
    {"hostile_min", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"hostile_max", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    {"hostile_huge_from_left", INT_MIN + 1, 3, INT_MAX, 2},
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name;
}

class BlendCoverage : public testing::TestWithParam<CoverCase> {};

// Blending a full-alpha colour covers exactly what the plain fill covers, at every edge and for
// hostile values, and nothing outside the frame.
TEST_P(BlendCoverage, SameBlockAsThePlainForms) {
    const CoverCase& c = GetParam();
    const uint32_t ink = 0xC0FFEEFF;
    TestFrame plain_rect, plain_span;
    gfx_fillrect(plain_rect.data(), c.x, c.y, c.w, c.h, ink);
    const int x2 = int(std::clamp<int64_t>(int64_t(c.x) + c.w - 1, INT_MIN, INT_MAX));
    gfx_hline(plain_span.data(), c.x, x2, c.y, ink);
    struct Form {
        const char* name;
        void (*draw)(uint32_t*, const CoverCase&, int x2, uint32_t);
        const TestFrame* plain;
    };
    const Form forms[] = {
        {"fillrect_alpha",
         [](uint32_t* f, const CoverCase& c, int, uint32_t k) {
             gfx_fillrect_alpha(f, c.x, c.y, c.w, c.h, k);
         },
         &plain_rect},
        {"fillrect_add",
         [](uint32_t* f, const CoverCase& c, int, uint32_t k) {
             gfx_fillrect_add(f, c.x, c.y, c.w, c.h, k);
         },
         &plain_rect},
        {"hline_alpha",
         [](uint32_t* f, const CoverCase& c, int x2, uint32_t k) {
             gfx_hline_alpha(f, c.x, x2, c.y, k);
         },
         &plain_span},
        {"hline_add",
         [](uint32_t* f, const CoverCase& c, int x2, uint32_t k) {
             gfx_hline_add(f, c.x, x2, c.y, k);
         },
         &plain_span},
    };
    for (const Form& form : forms) {
        GuardedFrame guarded;
        form.draw(guarded.frame(), c, x2, ink);
        EXPECT_TRUE(guarded.guards_intact()) << form.name;
        TestFrame got;
        std::copy(guarded.frame(), guarded.frame() + GFX_FRAME_PIXELS, got.px.begin());
        EXPECT_EQ(got.changed(), form.plain->changed()) << form.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, BlendCoverage, testing::ValuesIn(kCovers),
                         [](const auto& info) { return std::string(info.param.name); });

// A rectangle blended twice with half alpha over black: the second pass blends with the first's
// result, not with the original pixel.
TEST(BlendFill, RepeatedAlphaBlendsWithWhatIsThere) {
    TestFrame frame;
    gfx_fillrect(frame.data(), 0, 0, 2, 1, 0x00000000);
    gfx_fillrect_alpha(frame.data(), 0, 0, 2, 1, 0xFF000080);
    EXPECT_EQ(frame.at(0, 0), 0x80000080u);  // (255*128 + 127) / 255 = 128; alpha 128
    gfx_fillrect_alpha(frame.data(), 0, 0, 2, 1, 0xFF000080);
    // (255*128 + 128*127 + 127) / 255 = 192; alpha 128 + (128*127 + 127) / 255 = 192.
    EXPECT_EQ(frame.at(1, 0), 0xC00000C0u);
    gfx_fillrect_add(frame.data(), 0, 0, 1, 1, 0xFF0000FF);
    EXPECT_EQ(frame.at(0, 0), 0xFF0000FFu);  // saturated
}

// ---- Images ------------------------------------------------------------------------------------

// A 3 x 2 picture: alpha 0, 1, 128 on the top row, 255, 64, 0 below.
struct Sprite {
    uint8_t rgba[3 * 2 * 4] = {
        10, 20, 30, 0,   200, 100, 50, 1,  255, 255, 255, 128,  //
        40, 50, 60, 255, 250, 0,   8,  64, 9,   9,   9,   0,
    };
    gfx_image image{rgba, 3, 2};
};

TEST(BlendImage, EachTexelBlendsWithItsOwnAlpha) {
    Sprite sprite;
    TestFrame alpha, add;
    const uint32_t under = 0x64646400;  // 100, 100, 100, alpha byte 0
    gfx_cls(alpha.data(), under);
    gfx_cls(add.data(), under);
    gfx_drawimage_alpha(alpha.data(), &sprite.image, 2, 3);
    gfx_drawimage_add(add.data(), &sprite.image, 2, 3);
    // Worked by hand: d = 100 for every channel, da = 0.
    const uint32_t want_alpha[2][3] = {
        {under, 0x64646401, 0xB2B2B280},  // (255*128 + 100*127 + 127) / 255 = 178
        {0x28323CFF, 0x8A4B4D40, under},  // (250*64 + 100*191 + 127) / 255 = 138, 75, 77
    };
    const uint32_t want_add[2][3] = {
        {under, 0x65646401, 0xE4E4E480},  // 100 + (200 + 127) / 255 = 101; 100 + 128 = 228
        {0x8C96A0FF, 0xA3646640, under},  // 140, 150, 160; 100 + 63, 100 + 0, 100 + 2
    };
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(alpha.at(2 + x, 3 + y), want_alpha[y][x]) << x << "," << y;
            EXPECT_EQ(add.at(2 + x, 3 + y), want_add[y][x]) << x << "," << y;
        }
}

// The blended image drawers clip exactly as gfx_drawimage does, at every edge and for hostile
// positions: the same pixels change.
TEST(BlendImage, ClipsLikeThePlainDrawer) {
    std::vector<uint8_t> rgba(7 * 5 * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4 * 3) rgba[i] = 0;  // some transparent texels
    const gfx_image image{rgba.data(), 7, 5};
    const int positions[][2] = {{-3, -2},         {636, 357},         {-6, 100},
                                {200, 358},       {-7, -5},           {640, 0},
                                {0, 360},         {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
                                {INT_MAX - 2, 3}, {5, INT_MIN + 1}};
    for (const auto& p : positions) {
        TestFrame plain;
        gfx_drawimage(plain.data(), &image, p[0], p[1]);
        for (auto draw : {gfx_drawimage_alpha, gfx_drawimage_add}) {
            GuardedFrame guarded;
            draw(guarded.frame(), &image, p[0], p[1]);
            EXPECT_TRUE(guarded.guards_intact());
            TestFrame got;
            std::copy(guarded.frame(), guarded.frame() + GFX_FRAME_PIXELS, got.px.begin());
            EXPECT_EQ(got.changed(), plain.changed()) << p[0] << "," << p[1];
        }
    }
}

// Records without pixels draw nothing, whatever their size, and a null image is ignored.
TEST(BlendImage, EmptyRecordsDrawNothing) {
    const gfx_image empty{}, sized_without_data{nullptr, 40, 40};
    uint8_t texel[4] = {1, 2, 3, 255};
    const gfx_image zero_width{texel, 0, 1};
    for (const gfx_image* image :
         {&empty, &sized_without_data, &zero_width, static_cast<const gfx_image*>(nullptr)}) {
        TestFrame frame;
        gfx_drawimage_alpha(frame.data(), image, 0, 0);
        gfx_drawimage_add(frame.data(), image, 0, 0);
        EXPECT_TRUE(frame.changed().empty());
    }
}

}  // namespace
