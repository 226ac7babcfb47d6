// Random and extreme triangles, meshes and matrices: every rasterizer stays inside the frame and
// depth buffers (guard bands on both sides) and, under the sanitizers, free of undefined
// behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support/gfx3d_target.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Values that break naive setups: non-finite, huge, at the 16.16 limits (a projected 182.04
// is column 32,767), tiny, signed zeros.
const double kExtremes[] = {kNaN,   kInf,   -kInf,   kMax,  -kMax, 1e300, -1e18, 182.04,
                            -180.3, 182.05, -182.05, 364.1, kTiny, -0.0,  0.0,   1e-300};

struct Hostile {
    std::mt19937 rng{20261215};
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }
    double extreme() {
        return kExtremes[std::uniform_int_distribution<size_t>(0, std::size(kExtremes) - 1)(rng)];
    }
    // Mostly ordinary, sometimes far off-screen, sometimes extreme.
    double coordinate() {
        if (chance(15)) return extreme();
        if (chance(20)) return real(-200, 200);
        return real(-2.5, 2.5);
    }
    int32_t texel() {
        static const int32_t edges[] = {INT32_MIN, INT32_MAX, -1, 0, 32767, -32768, 65536};
        if (chance(30)) return edges[std::uniform_int_distribution<int>(0, 6)(rng)];
        return std::uniform_int_distribution<int32_t>(-70000, 70000)(rng);
    }
    gfx3d_tvertex corner() {
        const double depth = chance(20) ? extreme() : real(-1, 10);
        const double light = chance(25) ? extreme() : real(-0.5, 2);
        return {{coordinate(), coordinate(), depth}, light, texel(), texel()};
    }
    mat4 matrix() {
        mat4 m;
        mat4_identity(&m);
        mat4_rotate_x(&m, real(-7, 7));
        mat4_rotate_y(&m, real(-7, 7));
        mat4_translate(&m, {real(-3, 3), real(-3, 3), real(-2, 6)});
        if (chance(30)) mat4_scale(&m, chance(50) ? extreme() : real(-50, 50));
        if (chance(30)) m.m[std::uniform_int_distribution<int>(0, 15)(rng)] = extreme();
        return m;
    }
};

struct Picture {
    uint8_t texels[4 * 3 * 2] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    gfx_image image{texels, 3, 2};
};

TEST(Hostile, RandomTrianglesStayInTheBuffers) {
    Hostile h;
    Picture pic;
    RenderTarget t;
    for (int n = 0; n < 4000; n++) {
        const gfx3d_tvertex a = h.corner(), b = h.corner(), c = h.corner();
        gfx3d_gouraud_tri(t.dest(), t.depth(), a, b, c, 0xFFFFFFFF);
        gfx3d_gouraud_tex_tri(t.dest(), t.depth(), &pic.image, a, b, c);
        gfx3d_flat_tri(t.dest(), t.depth(), a.projected, b.projected, c.projected, 0xABCDEF01);
        if (n % 64 == 0) gfx3d_clear_zbuffer(t.depth());
        ASSERT_TRUE(t.guards_intact()) << "triangle " << n;
    }
    EXPECT_GT(t.drawn().size(), 10000u);  // the ordinary triangles did draw
}

TEST(Hostile, TrianglesAtThe16_16Limits) {
    Picture pic;
    const gfx3d_tvertex cases[][3] = {
        {at_pixel(0, 0, 1), at_pixel(32767, 1, 1), at_pixel(0, 2, 1)},
        {at_pixel(-32767, 5, 1), at_pixel(0, 300, 1), at_pixel(0, 5, 1)},
        {at_pixel(-16383, -16383, 1), at_pixel(16383, 16383, 1), at_pixel(-16383, 16383, 1)},
        {at_pixel(600, -32767, 1), at_pixel(639, 0, 1), at_pixel(0, 0, 1)},
        {at_pixel(-32767, -32767, 1), at_pixel(0, 32767, 1), at_pixel(0, -32767, 1)},
        {at_pixel(32767, 359, 1), at_pixel(-1, 359, 1), at_pixel(32767, 358, 1)},
    };
    RenderTarget t;
    for (const auto& tri : cases) {
        for (int rot = 0; rot < 3; rot++) {
            const gfx3d_tvertex &a = tri[rot], &b = tri[(rot + 1) % 3], &c = tri[(rot + 2) % 3];
            gfx3d_gouraud_tri(t.dest(), t.depth(), a, b, c, 0xFFFFFFFF);
            gfx3d_gouraud_tex_tri(t.dest(), t.depth(), &pic.image, a, b, c);
            gfx3d_flat_tri(t.dest(), t.depth(), a.projected, b.projected, c.projected, 1);
            gfx3d_gouraud_tri(t.dest(), t.depth(), c, b, a, 0xFFFFFFFF);
            gfx3d_gouraud_tex_tri(t.dest(), t.depth(), &pic.image, c, b, a);
            gfx3d_flat_tri(t.dest(), t.depth(), c.projected, b.projected, a.projected, 1);
        }
    }
    EXPECT_TRUE(t.guards_intact());
    EXPECT_FALSE(t.drawn().empty());
}

TEST(Hostile, RandomMatricesAndMeshesStayInTheBuffers) {
    Hostile h;
    Picture pic;
    constexpr int kVertices = 24, kFaces = 40;
    gfx3d_vertex vertices[kVertices];
    gfx3d_tvertex scratch[kVertices];
    gfx3d_face faces[kFaces];
    RenderTarget t;
    for (int n = 0; n < 300; n++) {
        for (auto& v : vertices) {
            const bool wild = h.chance(5);
            v.position = {wild ? h.extreme() : h.real(-1, 1), h.real(-1, 1), h.real(-1, 1)};
            v.normal = {h.chance(5) ? 0.0 : h.real(-1, 1), h.real(-1, 1), h.real(-1, 1)};
            v.u = h.texel();
            v.v = h.texel();
        }
        for (auto& f : faces) {
            auto index = [&] {
                // Converted on each side: a negative texel wraps to a huge index, whereas
                // through the common double type it would be an out-of-range conversion.
                return h.chance(3) ? static_cast<uint32_t>(h.texel())
                                   : static_cast<uint32_t>(h.real(0, kVertices));
            };
            f = {index(), index(), index()};
        }
        const gfx3d_mesh mesh{kVertices, vertices, scratch, kFaces, faces, pic.image};
        const mat4 model = h.matrix();
        mat3 normal;
        mat4_to_inverse_transpose_mat3(&model, &normal);
        const vec3 light{h.coordinate(), h.coordinate(), h.coordinate()};
        gfx3d_gouraud_mesh(t.dest(), t.depth(), mesh, &model, &normal, light, 0xFFFFFFFF);
        gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), mesh, &model, &normal, light);
        gfx3d_flat_mesh(t.dest(), t.depth(), mesh, &model, 0x80808080);
        if (n % 16 == 0) gfx3d_clear_zbuffer(t.depth());
        ASSERT_TRUE(t.guards_intact()) << "mesh " << n;
    }
    EXPECT_FALSE(t.drawn().empty());
}

TEST(Hostile, VerticesAtTheViewerDrawNothingWild) {
    // A vertex at depth 0 projects to infinity or NaN: its triangles are skipped.
    gfx3d_vertex vertices[3] = {{{0, 0, 0}, {0, 0, -1}, 0, 0},
                                {{0, 1, 2}, {0, 0, -1}, 0, 0},
                                {{1, 0, 2}, {0, 0, -1}, 0, 0}};
    gfx3d_tvertex scratch[3];
    gfx3d_face faces[2] = {{0, 1, 2}, {0, 2, 1}};
    Picture pic;
    const gfx3d_mesh mesh{3, vertices, scratch, 2, faces, pic.image};
    mat4 model;
    mat4_identity(&model);
    const mat3 normal{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    RenderTarget t;
    gfx3d_gouraud_mesh(t.dest(), t.depth(), mesh, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
    gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), mesh, &model, &normal, {0, 0, 0});
    gfx3d_flat_mesh(t.dest(), t.depth(), mesh, &model, 0xFFFFFFFF);
    EXPECT_TRUE(t.drawn().empty());
    EXPECT_TRUE(t.guards_intact());
}

}  // namespace
