// Rotated, scaled images into the frame (gfx_drawimage_rotated), plain and tiled, and the
// blended canvas rotations: the same mapping as gfx_rotateimage, pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gfx_rotate_walk.h"
#include "support/frame_fixture.h"
#include "support/guarded_frame.h"

namespace {

constexpr size_t kCanvasPixels = GFX_CANVAS_SIZE * GFX_CANVAS_SIZE;

// A picture with distinct texels and, where `holes`, every fifth texel transparent.
struct Picture {
    std::vector<uint8_t> rgba;
    gfx_image image{};
    Picture(int w, int h, bool holes) : rgba(size_t(w) * h * 4) {
        for (int i = 0; i < w * h; i++) {
            rgba[4 * i] = uint8_t(i * 7 + 1), rgba[4 * i + 1] = uint8_t(i * 13 + 5);
            rgba[4 * i + 2] = uint8_t(i / 3), rgba[4 * i + 3] = holes && i % 5 == 0 ? 0 : 255;
        }
        image = {rgba.data(), w, h};
    }
    uint32_t pixel(int u, int v) const {  // as the plain drawers store it
        const uint8_t* p = &rgba[(size_t(v) * image.width + u) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8;
    }
};

struct Placement {
    double cx, cy, angle, scale;
};

std::vector<Placement> placements() {
    std::vector<Placement> out = {
        {96, 96, 0, 1},         {2, 0.5, 0, 1},       {96, 96, M_PI / 2, 1}, {50, 140, 0.7, 3.3},
        {0, 0, -2.1, 0.37},     {191.5, 10, 5, 12},   {96, 96, 1, -2},       {-30, 200, 0.2, 9},
        {120.25, 60.5, 3, 1.5}, {96, 96, 0.01, 40.0}, {300, 300, 1, 50},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-40, 230), turn(-7, 7), zoom(-6, 6);
    for (int i = 0; i < 40; i++) out.push_back({pos(rng), pos(rng), turn(rng), zoom(rng)});
    return out;
}

// Inside the canvas's 192 x 192, the frame version draws what gfx_rotateimage draws; the blended
// canvas forms draw the same texels (opaque ones give their colour with alpha byte 255).
TEST(DrawImageRotated, SameMappingAsTheCanvasRotation) {
    const Picture picture(13, 9, true);
    size_t drawn = 0;
    for (const Placement& p : placements()) {
        std::vector<uint32_t> canvas(kCanvasPixels, kBackground);
        gfx_rotateimage(canvas.data(), &picture.image, p.cx, p.cy, p.angle, p.scale);
        TestFrame frame;
        gfx_drawimage_rotated(frame.data(), &picture.image, p.cx, p.cy, p.angle, p.scale, false);
        std::vector<uint32_t> alpha(kCanvasPixels, kBackground), add(kCanvasPixels, 0);
        gfx_rotateimage_alpha(alpha.data(), &picture.image, p.cx, p.cy, p.angle, p.scale);
        gfx_rotateimage_add(add.data(), &picture.image, p.cx, p.cy, p.angle, p.scale);
        for (int y = 0; y < GFX_CANVAS_SIZE; y++)
            for (int x = 0; x < GFX_CANVAS_SIZE; x++) {
                const uint32_t want = canvas[y * GFX_CANVAS_SIZE + x];
                ASSERT_EQ(frame.at(x, y), want) << p.cx << " " << p.cy << " " << p.angle << " "
                                                << p.scale << " at " << x << "," << y;
                const bool is_drawn = want != kBackground;
                drawn += is_drawn;
                ASSERT_EQ(alpha[y * GFX_CANVAS_SIZE + x], is_drawn ? want | 0xFF : kBackground);
                ASSERT_EQ(add[y * GFX_CANVAS_SIZE + x], is_drawn ? want | 0xFF : 0u);
            }
        EXPECT_TRUE(frame.guard_intact());
    }
    EXPECT_GT(drawn, 50000u);  // the placements draw plenty
}

// Outside the canvas's square the frame version goes on to the frame's edges: a picture centred
// in the frame, enlarged beyond it, covers all of it.
TEST(DrawImageRotated, CoversTheWholeFrame) {
    const Picture picture(16, 16, false);
    TestFrame frame;
    gfx_drawimage_rotated(frame.data(), &picture.image, 320, 180, 0.3, 60, false);
    EXPECT_EQ(frame.changed().size(), size_t(GFX_FRAME_PIXELS));
    // Angle 0, scale 1, centred on (632, 352): the picture's pixel (u, v) lands at
    // (624 + u, 344 + v), against the frame's right and bottom edges.
    TestFrame corner;
    gfx_drawimage_rotated(corner.data(), &picture.image, 632, 352, 0, 1, false);
    EXPECT_EQ(corner.changed(), pixel_box(624, 639, 344, 359));
    for (auto [x, y] : corner.changed())
        EXPECT_EQ(corner.at(x, y), picture.pixel(x - 624, y - 344)) << x << "," << y;
    EXPECT_TRUE(corner.guard_intact());
}

// With wrap, angle 0 and scale 1 the picture repeats from its centre: frame pixel (x, y) takes
// texel ((x - cx + w / 2) mod w, (y - cy + h / 2) mod h), rounded as ever.
TEST(DrawImageRotatedWrap, TilesTheFrame) {
    const Picture picture(2, 3, false);
    TestFrame frame;
    gfx_drawimage_rotated(frame.data(), &picture.image, 0, 0, 0, 1, true);
    for (int y = 0; y < GFX_HEIGHT; y++)
        for (int x = 0; x < GFX_WIDTH; x++)
            ASSERT_EQ(frame.at(x, y), picture.pixel((x + 1) % 2, int(std::round(y + 1.5)) % 3))
                << x << "," << y;
}

// Scale 2 along a row of a 3 x 1 picture, from a centre right of the first columns: halves go
// away from zero on both sides of it, then wrap into 0..2.
TEST(DrawImageRotatedWrap, RoundsThenWraps) {
    const Picture picture(3, 1, false);
    TestFrame frame;
    gfx_drawimage_rotated(frame.data(), &picture.image, 10, 0, 0, 2, true);
    // u = round((x - 10) / 2 + 1.5): x = 0: round(-3.5) = -4 -> 2; x = 1: -3 -> 0; x = 2: -2.5
    // -> -3 -> 0; x = 3: -2 -> 1; x = 4: -1.5 -> -2 -> 1; x = 5: -1 -> 2; x = 6: -0.5 -> -1 -> 2;
    // x = 7: 0; x = 8: 0.5 -> 1; x = 9: 1; x = 10: 1.5 -> 2; x = 11: 2; x = 12: 2.5 -> 3 -> 0.
    const int want[] = {2, 0, 0, 1, 1, 2, 2, 0, 1, 1, 2, 2, 0};
    for (int x = 0; x < 13; x++)
        for (int y : {0, 100, 359}) EXPECT_EQ(frame.at(x, y), picture.pixel(want[x], 0)) << x;
}

// Where the unwrapped picture draws, the wrapped one draws the same texels; elsewhere only the
// wrapped one draws, everywhere but its transparent texels.
TEST(DrawImageRotatedWrap, AgreesWithTheUnwrappedPicture) {
    const Picture picture(11, 7, true);
    for (const Placement& p : placements()) {
        TestFrame plain, tiled;
        gfx_drawimage_rotated(plain.data(), &picture.image, p.cx, p.cy, p.angle, p.scale, false);
        gfx_drawimage_rotated(tiled.data(), &picture.image, p.cx, p.cy, p.angle, p.scale, true);
        for (auto [x, y] : plain.changed()) ASSERT_EQ(tiled.at(x, y), plain.at(x, y));
        // About a fifth of the texels are transparent.
        EXPECT_GT(tiled.changed().size(), size_t(GFX_FRAME_PIXELS) / 2) << p.scale;
    }
}

// Hostile arguments never write outside the frame and end at once; non-finite ones and scale 0
// draw nothing.
TEST(DrawImageRotated, HostileArgumentsStayInsideTheFrame) {
    const Picture picture(5, 4, false);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cx, cy, angle, scale;
        bool draws_nothing;
    };
    const Case cases[] = {
        {nan, 0, 0, 1, true},
        {0, inf, 0, 1, true},
        {0, 0, nan, 1, true},
        {0, 0, 0, inf, true},
        {0, 0, 0, 0, true},
        {0, 0, 0, -0.0, true},
        {1e300, -1e300, 0, 1, false},
        {0, 0, 1e300, 1, false},
        {320, 180, 0.5, 1e300, false},
        {320, 180, 0.5, 1e-300, false},
        {-1e18, 1e18, 2, 1e-9, false},
        {5e15, 3, 1, 3e-5, false},
        {1e300, 0, 0.5, 1e-300, false},
        {-1e300, 1e300, 0.5, -1e-300, false},
    };
    for (const Case& c : cases)
        for (bool wrap : {false, true}) {
            GuardedFrame guarded;
            gfx_drawimage_rotated(guarded.frame(), &picture.image, c.cx, c.cy, c.angle, c.scale,
                                  wrap);
            EXPECT_TRUE(guarded.guards_intact());
            if (c.draws_nothing) {
                EXPECT_TRUE(std::all_of(guarded.px.begin(), guarded.px.end(),
                                        [](uint32_t p) { return p == kBackground; }))
                    << c.cx << " " << c.cy << " " << c.angle << " " << c.scale;
            }
        }
    // Records without pixels, and no record at all.
    const gfx_image empty{}, sized{nullptr, 10, 10};
    for (const gfx_image* image : {&empty, &sized, static_cast<const gfx_image*>(nullptr)}) {
        TestFrame frame;
        gfx_drawimage_rotated(frame.data(), image, 320, 180, 0, 1, true);
        std::vector<uint32_t> canvas(kCanvasPixels, kBackground);
        gfx_rotateimage_alpha(canvas.data(), image, 96, 96, 0, 1);
        gfx_rotateimage_add(canvas.data(), image, 96, 96, 0, 1);
        EXPECT_TRUE(frame.changed().empty());
        EXPECT_TRUE(
            std::all_of(canvas.begin(), canvas.end(), [](uint32_t p) { return p == kBackground; }));
    }
}

// The inline rounding is std::round's, halves away from zero, for every kind of double.
TEST(RotateWalk, RoundingIsHalvesAwayFromZero) {
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             2.5,
                             -2.5,
                             0.49999999999999994,
                             -0.49999999999999994,
                             4503599627370495.5,
                             -4503599627370495.5,
                             4503599627370496.0,
                             9007199254740993.0,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min(),
                             123456.49999999999,
                             -7.5000000000000009};
    for (double v : values) EXPECT_EQ(gfx_rotate_detail::round_half_away(v), std::round(v)) << v;
    EXPECT_TRUE(std::isnan(gfx_rotate_detail::round_half_away(std::nan(""))));
}

}  // namespace
