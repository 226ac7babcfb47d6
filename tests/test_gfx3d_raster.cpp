// The flat, Gouraud and textured rasterizers: exact pixels, words, depths and texel columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "gfx3d_span.h"
#include "support/gfx3d_target.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One texel row: column k holds red k * 8 + 1, green 255 - k, blue 7, alpha 0.
struct StripTexture {
    // image points into bytes. A copied StripTexture would still refer to the source's bytes, so
    // build it in place and pass the address of its image.
    std::vector<uint8_t> bytes;
    gfx_image image;
    explicit StripTexture(int width, int height = 1) : bytes(4 * width * height) {
        for (int y = 0; y < height; y++)
            for (int k = 0; k < width; k++) {
                uint8_t* t = &bytes[4 * (y * width + k)];
                // Red separates columns 0 to 31. At column 32 the byte wraps back to 1, but green
                // has dropped to 223, so wider strips still have distinct texels. Rows lower green
                // as well.
                t[0] = static_cast<uint8_t>(k * 8 + 1);
                t[1] = static_cast<uint8_t>(255 - k - y);
                t[2] = 7;
                t[3] = 0;
            }
        image = {bytes.data(), width, height};
    }
    // The pixel that texel (k, y) gives at full light.
    uint32_t lit(int k, int y = 0) const {
        // Full light still costs a non-zero channel one step: column 3 has red 25, and 25 * 255 >>
        // 8 gives 24. Expected words must therefore come through shade() and not from the raw
        // bytes.
        const uint8_t* t = &bytes[4 * (y * image.width + k)];
        return shade(t[0], t[1], t[2], 255);
    }
};

// ---- Coverage: which pixels a triangle fills, the same under every variant ----------------

struct CoverCase {
    // must and must_not sample the pixels that decide a case, mostly on its edges; count adds a
    // total where the exact number is known, which catches stray pixels outside the samples.
    const char* name;
    gfx3d_tvertex a, b, c;
    std::vector<std::pair<int, int>> must;      // pixels that are drawn
    std::vector<std::pair<int, int>> must_not;  // pixels that are not
    int count;                                  // total drawn, -1 when not checked
    friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }
};

vec3 p3(double x, double y) {
    return {x, y, 2.0};
}
// Full light and texel (0, 0) at each corner keep shading out of the coverage cases.
gfx3d_tvertex tv(vec3 p) {
    return {p, 1.0, 0, 0};
}

class Coverage : public testing::TestWithParam<std::tuple<CoverCase, variant>> {};

TEST_P(Coverage, DrawsTheExpectedPixels) {
    const auto& [c, which] = GetParam();
    StripTexture tex(4);
    RenderTarget t;
    // White at full light keeps a drawn pixel apart from kFrameFill. A colour equal to the fill
    // would make a covered pixel look untouched.
    draw(which, t, &tex.image, c.a, c.b, c.c, 0xFFFFFFFF);
    for (auto [x, y] : c.must) EXPECT_NE(t.pixel(x, y), kFrameFill) << x << "," << y;
    for (auto [x, y] : c.must_not) EXPECT_EQ(t.pixel(x, y), kFrameFill) << x << "," << y;
    if (c.count >= 0) {
        EXPECT_EQ(static_cast<int>(t.drawn().size()), c.count);
    }
    EXPECT_TRUE(t.guards_intact());
}

// Corner order decides culling: the first two cases use the same three points with two of them
// swapped. The off-frame cases put their nearest corner on the first row or column outside, such
// as row -1, row 360, column -1 or column 640. A depth of zero is drawn, while a NaN depth or an
// infinite x drops the whole triangle. Column -40000 does not fit the signed 16-bit whole part of
// a 16.16 number, so that triangle is skipped, whereas -20000 fits.
const CoverCase kCoverCases[] = {
    // Projected (0,0), (1,0), (0,1) run counter-clockwise on screen.
    {"culled_ccw", tv(p3(0, 0)), tv(p3(1, 0)), tv(p3(0, 1)), {}, {}, 0},
    // Screen (320,320), (320,140), (500,320).
    {"drawn_cw",
     tv(p3(0, 0)),
     tv(p3(0, 1)),
     tv(p3(1, 0)),
     {{320, 300}, {330, 310}},
     {{319, 200}, {400, 150}},
     -1},
    {"one_row_single_pixel",
     at_pixel(50, 100, 2),
     at_pixel(10, 100, 2),
     at_pixel(30, 100, 2),
     {{10, 100}},
     {{30, 100}, {50, 100}},
     1},
    // Flat top: row 100 fills x0 only; row 101 runs from x0 to x1.
    {"flat_top",
     at_pixel(20, 100, 2),
     at_pixel(15, 110, 2),
     at_pixel(10, 100, 2),
     {{10, 100}, {10, 101}, {20, 101}, {11, 102}, {19, 102}},
     {{11, 100}, {20, 100}, {9, 101}, {21, 101}, {10, 102}, {20, 102}},
     -1},
    {"above_frame", at_pixel(10, -50, 2), at_pixel(100, -5, 2), at_pixel(10, -1, 2), {}, {}, 0},
    {"below_frame", at_pixel(10, 360, 2), at_pixel(100, 400, 2), at_pixel(10, 500, 2), {}, {}, 0},
    {"left_of_frame", at_pixel(-50, 10, 2), at_pixel(-1, 100, 2), at_pixel(-60, 200, 2), {}, {}, 0},
    {"right_of_frame",
     at_pixel(640, 10, 2),
     at_pixel(700, 200, 2),
     at_pixel(650, 100, 2),
     {},
     {},
     0},
    {"whole_frame",
     at_pixel(-2000, -2000, 2),
     at_pixel(3000, -2000, 2),
     at_pixel(0, 3000, 2),
     {},
     {},
     GFX_FRAME_PIXELS},
    {"depth_zero_drawn", tv({0, 0, 0}), tv({0, 1, 0}), tv({1, 0, 0}), {{320, 300}}, {}, -1},
    {"nan_depth_skipped", tv({0, 0, kNaN}), tv({0, 1, 2}), tv({1, 0, 2}), {}, {}, 0},
    {"infinite_x_skipped", tv({kInf, 0, 2}), tv({0, 1, 2}), tv({1, 0, 2}), {}, {}, 0},
    // 40,000 columns across, corners within the 16.16 range: drawn in pieces. Row 10 is its flat
    // top (only V0, off the frame); the edge down to (0, 100) reaches column 639 at row 97.
    {"spanning_40000_columns_drawn",
     at_pixel(-20000, 10, 2),
     at_pixel(20000, 10, 2),
     at_pixel(0, 100, 2),
     {{0, 11}, {639, 11}, {320, 50}, {0, 97}, {639, 97}, {300, 99}, {0, 100}},
     {{320, 10}, {639, 99}, {0, 101}, {320, 101}},
     -1},
    {"beyond_16_16_skipped",
     at_pixel(-40000, 10, 2),
     at_pixel(20000, 10, 2),
     at_pixel(0, 100, 2),
     {},
     {},
     0},
};

std::string cover_case_name(const testing::TestParamInfo<std::tuple<CoverCase, variant>>& info) {
    // Indexed by the enum's numeric value, so the order here must follow the order of the variant
    // enumerators.
    static const char* const names[] = {"flat", "gouraud", "textured"};
    return std::string(std::get<0>(info.param).name) + "_" +
           names[static_cast<int>(std::get<1>(info.param))];
}

// Combine crosses the 14 cases with the three variants, giving 42 tests. A case added to the table
// has to hold for all three.
INSTANTIATE_TEST_SUITE_P(Triangles, Coverage,
                         testing::Combine(testing::ValuesIn(kCoverCases),
                                          testing::Values(variant::flat, variant::gouraud,
                                                          variant::textured)),
                         cover_case_name);

// ---- Words: colour and light ---------------------------------------------------------------

struct WordCase {
    const char* name;
    uint32_t colour;
    double intensity;
    uint32_t gouraud;  // the word the Gouraud fill stores
};

class GouraudWord : public testing::TestWithParam<WordCase> {};

TEST_P(GouraudWord, ScalesChannelsByLight) {
    const WordCase& c = GetParam();
    RenderTarget t;
    // Three equal corners collapse to one pixel, which is still drawn. With no span to interpolate
    // over, the stored word depends on the colour and the light alone.
    gfx3d_gouraud_tri(t.dest(), t.depth(), at_pixel(5, 5, 2, c.intensity),
                      at_pixel(5, 5, 2, c.intensity), at_pixel(5, 5, 2, c.intensity), c.colour);
    EXPECT_EQ(t.pixel(5, 5), c.gouraud);
    EXPECT_EQ(t.depth_at(5, 5), 2.0);
}

// The words fit a light scale of 255 * intensity, truncated, and channels of c * scale >> 8. Half
// light gives 127, and 0xEC is 236, so 236 * 127 >> 8 = 117 = 0x75. Full light gives 255 * 255 >>
// 8 = 254, hence 0xFE and not 0xFF. Intensities outside 0 to 1 count as the nearer end, NaN counts
// as dark, and the colour's low byte is stored as zero.
INSTANTIATE_TEST_SUITE_P(Light, GouraudWord,
                         testing::Values(WordCase{"half", 0xECECECFF, 0.5, 0x75757500},
                                         WordCase{"cake_at_4_over_sqrt17", 0x7E6100FF,
                                                  4 / std::sqrt(17.0), 0x795D0000},
                                         WordCase{"white_full", 0xFFFFFFFF, 1.0, 0xFEFEFE00},
                                         WordCase{"above_one", 0xFFFFFFFF, 3.5, 0xFEFEFE00},
                                         WordCase{"dark", 0x7E6100FF, 0.0, 0x00000000},
                                         WordCase{"nan_is_dark", 0xFFFFFFFF, kNaN, 0x00000000},
                                         WordCase{"huge", 0xFFFFFFFF, 1e300, 0xFEFEFE00},
                                         WordCase{"huge_negative", 0xFFFFFFFF, -1e300, 0x00000000},
                                         WordCase{"infinite", 0xFFFFFFFF, kInf, 0xFEFEFE00}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlatWord, StoresTheColourWhole) {
    RenderTarget t;
    // The flat fill takes bare positions, as it has no light to apply. The low byte 0xFF survives
    // here, whereas the Gouraud fill stores zero there.
    gfx3d_flat_tri(t.dest(), t.depth(), at_pixel(5, 5, 2).projected, at_pixel(5, 5, 2).projected,
                   at_pixel(5, 5, 2).projected, 0x7E6100FF);
    EXPECT_EQ(t.pixel(5, 5), 0x7E6100FFu);
}

TEST(TexturedWord, ScalesTheTexelAndIgnoresItsAlpha) {
    // An alpha of 0 must not make the texel transparent. At full light the 128 becomes 128 * 255
    // >> 8 = 127 = 0x7F.
    uint8_t texel[4] = {255, 128, 0, 0};
    const gfx_image image{texel, 1, 1};
    for (auto [intensity, expected] : {std::pair{1.0, 0xFE7F0000u}, std::pair{0.0, 0u}}) {
        // Each intensity needs its own target: both draws have depth 2, and the strict depth test
        // would refuse the second one on a shared buffer.
        RenderTarget t;
        const gfx3d_tvertex v = at_pixel(7, 7, 2, intensity);
        gfx3d_gouraud_tex_tri(t.dest(), t.depth(), &image, v, v, v);
        EXPECT_EQ(t.pixel(7, 7), expected);
    }
}

// ---- Depth ----------------------------------------------------------------------------------

TEST(DepthTest, IsStrictUnderEveryVariant) {
    StripTexture tex(1);
    for (variant which : {variant::flat, variant::gouraud, variant::textured}) {
        RenderTarget t;
        // Seeds the entry for row 5, column 5 with the very depth of the first draw, so that only
        // a strict comparison leaves the pixel alone.
        t.depth()[5 * GFX_WIDTH + 5] = 2.0;
        const gfx3d_tvertex v = at_pixel(5, 5, 2.0);
        draw(which, t, &tex.image, v, v, v, 0xFFFFFFFF);
        EXPECT_EQ(t.pixel(5, 5), kFrameFill);
        EXPECT_EQ(t.depth_at(5, 5), 2.0);
        // The largest double below 2.0, the smallest step nearer that exists.
        const gfx3d_tvertex nearer = at_pixel(5, 5, std::nextafter(2.0, 0.0));
        draw(which, t, &tex.image, nearer, nearer, nearer, 0xFFFFFFFF);
        EXPECT_NE(t.pixel(5, 5), kFrameFill);
        // Exact equality shows the depth is kept in full double precision; rounded to float, this
        // value would be 2.0 again.
        EXPECT_EQ(t.depth_at(5, 5), nearer.projected.z);
    }
}

TEST(Clipping, SpanStartsWithTheUnclippedLeftValues) {
    // Long edge V0-V2 on the left at column -10; on row 101 it holds depth 2 and light 0.5,
    // the short side holds V1 (column 30, depth 33, light 4.1). Clipped to columns 0..30 the
    // span has 31 pixels: depth steps by 1.
    RenderTarget t;
    // The left values are not advanced over the ten columns cut off. Spread over all 41 columns
    // from -10 to 30, column 0 would hold 2 + 10 * 31 / 41, about 9.56; here it holds the edge's
    // own 2, and (33 - 2) / 31 gives the step of 1.
    gfx3d_gouraud_tri(t.dest(), t.depth(), at_pixel(-10, 100, 1, 0.0), at_pixel(30, 100, 33, 4.1),
                      at_pixel(-10, 102, 3, 1.0), 0xFFFFFFFF);
    // The step comes from the unclamped light 4.1. Clamping it to 1 first would give 0.5 / 31 per
    // pixel and a darker second pixel.
    const double i_step = (4.1 - 0.5) / 31;
    EXPECT_EQ(t.depth_at(0, 101), 2.0);
    EXPECT_EQ(t.depth_at(1, 101), 3.0);
    EXPECT_EQ(t.pixel(0, 101), shade(255, 255, 255, light_scale(0.5)));
    EXPECT_EQ(t.pixel(1, 101), shade(255, 255, 255, light_scale(0.5 + i_step)));
}

// ---- Texel walk ------------------------------------------------------------------------------

struct TexelCase {
    const char* name;
    int width, count;
    // Texel columns in 16.16 fixed point, as the edges would hand them to a span; they may lie
    // outside the picture.
    int32_t u_left, u_right;
    std::vector<int> columns;
};

class TexelWalk : public testing::TestWithParam<TexelCase> {};

TEST_P(TexelWalk, FetchesTheseColumns) {
    const TexelCase& c = GetParam();
    StripTexture tex(c.width);
    RenderTarget t;
    // Calls the span fill directly, without a triangle, so the end values are exactly those of the
    // case. The span begins at column 0 of the first row.
    blitfill_tex(t.dest(), t.depth(), &tex.image, 0, c.count, 5.0, 1.0, 1.0, 1.0, c.u_left,
                 c.u_right, 0, 0);
    for (int k = 0; k < c.count; k++) EXPECT_EQ(t.pixel(k, 0), tex.lit(c.columns[k])) << k;
    // The count is exclusive: the pixel right after the span must be untouched.
    EXPECT_EQ(t.pixel(c.count, 0), kFrameFill);
}

// The step is the difference divided by the pixel count, so the right value itself is not reached:
// 0 to 10 over 4 pixels steps by 2.5 and reads 0, 2.5, 5 and 7.5, floored to 0, 2, 5, 7. Clamping
// happens per pixel, after stepping: 3 to 9 over 3 pixels visits 3, 5 and 7, all read as the last
// column 3. In the truncation case, 1288874 - 2 * 218453 = 851968 = 13 * 65536.
INSTANTIATE_TEST_SUITE_P(
    Spans, TexelWalk,
    testing::Values(
        TexelCase{"two_and_a_half_per_pixel", 8, 4, 0, 10 << 16, {0, 2, 5, 7}},
        TexelCase{"eight_per_pixel", 64, 8, 0, 64 << 16, {0, 8, 16, 24, 32, 40, 48, 56}},
        TexelCase{"floor_of_0x1FFFF", 4, 1, 0x1FFFF, 0x1FFFF, {1}},
        // Step -655360 / 3 truncates to -218453: the third pixel lands exactly on column 13
        // (a step of -218454 would reach column 12).
        TexelCase{"step_truncates_toward_zero", 32, 3, 1288874, 1288874 - 655360, {19, 16, 13}},
        TexelCase{"clamped_past_the_right", 4, 3, 3 << 16, 9 << 16, {3, 3, 3}},
        TexelCase{"clamped_past_the_left", 4, 2, -5 << 16, -1 << 16, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TexelWalk, RowsClampIntoThePicture) {
    StripTexture tex(2, 3);
    RenderTarget t;
    // The row falls from 3 to -40 over two pixels, a step of -21.5, so the second pixel is at
    // -18.5 and floors to -19. The column stays at 1, which leaves the row as the one thing that
    // varies.
    blitfill_tex(t.dest(), t.depth(), &tex.image, 0, 2, 1.0, 1.0, 1.0, 1.0, 1 << 16, 1 << 16,
                 3 << 16, -40 << 16);
    EXPECT_EQ(t.pixel(0, 0), tex.lit(1, 2));  // row 3 is one past the last row
    EXPECT_EQ(t.pixel(1, 0), tex.lit(1, 0));  // row -19
}

TEST(TexturedTri, WithoutPixelsDrawsNothing) {
    uint8_t texel[4] = {1, 2, 3, 4};
    const gfx_image empty[] = {{nullptr, 4, 4}, {texel, 0, 1}, {texel, 1, 0}, {texel, -3, 2}};
    RenderTarget t;
    for (const gfx_image& image : empty)
        gfx3d_gouraud_tex_tri(t.dest(), t.depth(), &image, at_pixel(0, 0, 1), at_pixel(0, 50, 1),
                              at_pixel(50, 0, 1));
    gfx3d_gouraud_tex_tri(t.dest(), t.depth(), nullptr, at_pixel(0, 0, 1), at_pixel(0, 50, 1),
                          at_pixel(50, 0, 1));
    EXPECT_TRUE(t.drawn().empty());
    EXPECT_EQ(t.depth_at(1, 1), GFX3D_DEPTH_CLEAR);
}

// ---- Variants agree ----------------------------------------------------------------------------

TEST(CrossVariant, SameTrianglesCoverSamePixelsWithSameDepths) {
    // The fixed seed repeats the same triangles on each run, so a reported triangle number can be
    // found again.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> pos(-2.2, 2.2), depth(0.5, 9.0), light(0.0, 1.2);
    // Reaches past both sides of the 8 by 8 texture, so the textured fill also clamps while the
    // coverage is compared.
    std::uniform_int_distribution<int> texel(-3, 12);
    StripTexture tex(8, 8);
    // The three targets gather all the triangles without clearing. Later ones are tested against
    // earlier depths, so a difference in either coverage or depth carries forward.
    RenderTarget flat, gouraud, textured;
    for (int n = 0; n < 400; n++) {
        gfx3d_tvertex v[3];
        for (auto& c : v)
            c = {{pos(rng), pos(rng), depth(rng)}, light(rng), texel(rng), texel(rng)};
        draw(variant::flat, flat, &tex.image, v[0], v[1], v[2], 0xFFFFFFFF);
        draw(variant::gouraud, gouraud, &tex.image, v[0], v[1], v[2], 0xFFFFFFFF);
        draw(variant::textured, textured, &tex.image, v[0], v[1], v[2], 0xFFFFFFFF);
        ASSERT_TRUE(flat.same_depth(gouraud)) << "triangle " << n;
        ASSERT_TRUE(flat.same_depth(textured)) << "triangle " << n;
    }
    EXPECT_EQ(flat.drawn(), gouraud.drawn());
    EXPECT_EQ(flat.drawn(), textured.drawn());
    // Guards against agreement by default: three targets with next to nothing drawn would also
    // match.
    EXPECT_GT(flat.drawn().size(), 1000u);
}

// ---- Mesh level --------------------------------------------------------------------------------

// Two faces over the same three positions: the first samples texel column 0, the second
// column 1. `order` lists the faces the mesh draws.
struct TwoFaceMesh {
    // mesh holds pointers to these arrays and to the texels of tex, all inside the object. It must
    // stay where it was built, because a copy's mesh would still refer to the original.
    gfx3d_vertex vertices[6];
    gfx3d_tvertex scratch[6];
    gfx3d_face faces[2];
    StripTexture tex{2};
    gfx3d_mesh mesh{};

    explicit TwoFaceMesh(std::vector<int> order) {
        const vec3 corners[3] = {{-0.2, -0.2, 2}, {-0.2, 0.2, 2}, {0.2, -0.2, 2}};
        // k / 3 is the texel column: 0 for vertices 0 to 2, 1 for vertices 3 to 5. k % 3 repeats
        // the corners, so both faces have identical depths.
        for (int k = 0; k < 6; k++) vertices[k] = {corners[k % 3], {0, 0, -1}, k / 3, 0};
        const gfx3d_face both[2] = {{0, 1, 2}, {3, 4, 5}};
        // faces has two slots, so order may hold at most two entries, each 0 or 1.
        for (size_t k = 0; k < order.size(); k++) faces[k] = both[order[k]];
        mesh = {6, vertices, scratch, static_cast<uint32_t>(order.size()), faces, tex.image};
    }
    RenderTarget render() {
        mat4 model;
        mat4_identity(&model);
        const mat3 normal{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        // A new target per render starts from a cleared depth buffer, so the order inside the mesh
        // is the only thing that decides between the faces.
        RenderTarget t;
        gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), mesh, &model, &normal, {0, 0, 0});
        return t;
    }
};

TEST(MeshOrder, EarlierFaceWinsAtEqualDepth) {
    const RenderTarget only0 = TwoFaceMesh({0}).render();
    const RenderTarget only1 = TwoFaceMesh({1}).render();
    // The legs are 0.4 units at depth 2, or 36 pixels, so about 650 pixels are expected. The next
    // check makes sure the two faces look different; otherwise the order tests below would pass
    // whichever face won.
    ASSERT_GT(only0.drawn().size(), 100u);
    ASSERT_FALSE(only0.same_frame(only1));
    EXPECT_TRUE(TwoFaceMesh({0, 1}).render().same_frame(only0));
    EXPECT_TRUE(TwoFaceMesh({1, 0}).render().same_frame(only1));
}

TEST(MeshOrder, BadFaceIndicesAndEmptyRecordsDrawNothing) {
    gfx3d_vertex vertices[3] = {{{0, 0, 2}, {0, 0, -1}, 0, 0},
                                {{0, 1, 2}, {0, 0, -1}, 0, 0},
                                {{1, 0, 2}, {0, 0, -1}, 0, 0}};
    gfx3d_tvertex scratch[3];
    // Valid indices are 0 to 2. Index 3 is the first one past the end and 7 lies well beyond it;
    // one bad index drops the face even when its other two are valid.
    gfx3d_face faces[2] = {{0, 1, 3}, {7, 0, 1}};
    const gfx3d_mesh bad{3, vertices, scratch, 2, faces, {}};
    const gfx3d_mesh empty{};
    mat4 model;
    mat4_identity(&model);
    const mat3 normal{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    RenderTarget t;
    // The second round passes zero counts and null pointers through the same three mesh functions.
    for (const gfx3d_mesh& m : {bad, empty}) {
        gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
        gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0});
        gfx3d_flat_mesh(t.dest(), t.depth(), m, &model, 0xFFFFFFFF);
    }
    EXPECT_TRUE(t.drawn().empty());
    EXPECT_TRUE(t.guards_intact());
}

}  // namespace
