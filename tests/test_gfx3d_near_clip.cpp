// The mesh renderers clipped at a near plane: faces in front drawn exactly as the unclipped
// renderers draw them, a face crossing the plane drawn only where it lies in front, nothing of
// what lies behind, and the same bits with 1, 2 and 3 bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/gfx3d_target.h"
#include <marzipan/bands.h>

namespace {

constexpr double kNear = 0.5;
constexpr uint32_t kColour = 0xC08040FF;

struct Owned {
    gfx3d_mesh m{};
    ~Owned() { gfx3d_free_mesh(&m); }
};

// A 16 x 16 texture of distinct texels.
struct Texture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(4 * 16 * 16);
    Texture() {
        for (size_t k = 0; k < texels.size(); k++) texels[k] = static_cast<uint8_t>(k * 37 + 11);
    }
    gfx_image image() { return {texels.data(), 16, 16}; }
};

// The three renderers, clipped or not, with one light and one colour.
void draw(variant which, bool clipped, uint32_t* dest, double* z, const gfx3d_mesh& m,
          const mat4* model, double near = kNear) {
    mat3 normal;
    mat4_to_inverse_transpose_mat3(model, &normal);
    const vec3 light = {0.5, 1.0, -0.5};
    switch (which) {
        case variant::gouraud:
            if (clipped)
                gfx3d_gouraud_mesh_clipped(dest, z, m, model, &normal, light, kColour, near);
            else
                gfx3d_gouraud_mesh(dest, z, m, model, &normal, light, kColour);
            break;
        case variant::textured:
            if (clipped)
                gfx3d_gouraud_tex_mesh_clipped(dest, z, m, model, &normal, light, near);
            else
                gfx3d_gouraud_tex_mesh(dest, z, m, model, &normal, light);
            break;
        case variant::flat:
            if (clipped)
                gfx3d_flat_mesh_clipped(dest, z, m, model, kColour, near);
            else
                gfx3d_flat_mesh(dest, z, m, model, kColour);
            break;
    }
}

// A mesh of one triangle (or more) given in view space: the model matrix is the identity.
struct Triangles {
    std::vector<gfx3d_vertex> vertices;
    std::vector<gfx3d_tvertex> scratch;
    std::vector<gfx3d_face> faces;
    gfx_image texture{};
    explicit Triangles(std::vector<vec3> corners) {
        for (size_t k = 0; k < corners.size(); k++)
            vertices.push_back({corners[k], {0, 0, -1}, int(k % 3) * 7, int(k % 2) * 15});
        scratch.resize(vertices.size());
        for (uint32_t k = 0; k + 2 < corners.size(); k += 3) faces.push_back({k, k + 1, k + 2});
    }
    gfx3d_mesh mesh() const {
        gfx3d_mesh m;
        m.vertex_count = uint32_t(vertices.size());
        m.vertices = const_cast<gfx3d_vertex*>(vertices.data());
        m.transformed_vertices = const_cast<gfx3d_tvertex*>(scratch.data());
        m.face_count = uint32_t(faces.size());
        m.faces = const_cast<gfx3d_face*>(faces.data());
        m.texture = texture;
        return m;
    }
};

mat4 identity() {
    mat4 m;
    mat4_identity(&m);
    return m;
}

// ---- In front of the plane: exactly the unclipped renderers ---------------------------------

struct FrontCase {
    const char* name;
    variant which;
};

void PrintTo(const FrontCase& c, std::ostream* os) {
    *os << c.name;
}

class InFront : public testing::TestWithParam<FrontCase> {};

// Built shapes and random triangles, all in front of the plane, some across the frame's edges.
TEST_P(InFront, DrawsTheSameBitsAsTheUnclippedRenderer) {
    const variant which = GetParam().which;
    Texture texture;
    Owned sphere, torus, cube;
    for (Owned* o : {&sphere, &torus, &cube}) o->m.texture = texture.image();
    ASSERT_TRUE(gfx3d_mesh_sphere(&sphere.m, 1.0, 24, 12));
    ASSERT_TRUE(gfx3d_mesh_torus(&torus.m, 1.0, 0.35, 24, 10));
    ASSERT_TRUE(gfx3d_mesh_cube(&cube.m, 1.2));
    std::mt19937 rng(77);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); };
    size_t drawn = 0;
    for (int scene = 0; scene < 40; scene++) {
        RenderTarget plain, clipped;
        for (const Owned* o : {&sphere, &torus, &cube}) {
            mat4 model = identity();
            mat4_rotate_x(&model, real(0, 6.3));
            mat4_rotate_y(&model, real(0, 6.3));
            // Nearest surface at least 0.9 - 0.85 units in front of the plane.
            mat4_translate(&model, {real(-2.5, 2.5), real(-1.5, 1.5), real(kNear + 1.45, 6.0)});
            draw(which, false, plain.dest(), plain.depth(), o->m, &model);
            draw(which, true, clipped.dest(), clipped.depth(), o->m, &model);
        }
        ASSERT_TRUE(plain.same_frame(clipped)) << "scene " << scene;
        ASSERT_TRUE(plain.same_depth(clipped)) << "scene " << scene;
        drawn += plain.drawn().size();
    }
    EXPECT_GT(drawn, 40u * 10000u);
}

const FrontCase kFront[] = {
    {"gouraud", variant::gouraud}, {"textured", variant::textured}, {"flat", variant::flat}};

INSTANTIATE_TEST_SUITE_P(NearClip, InFront, testing::ValuesIn(kFront),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A face crossing the plane --------------------------------------------------------------

// A floor triangle below the eye, with its apex C three units ahead and both other corners one
// unit behind. At z = 0.5 its edges cross the plane at x = -0.625 and 0.625 (t = 0.625 from C,
// exact in binary), so what lies in front is the triangle C, R = (0.625, -0.5, 0.5),
// L = (-0.625, -0.5, 0.5). Wound as a front face seen from above: C, B, A.
const vec3 kApex = {0.0, -0.5, 3.0}, kBehindLeft = {-1.0, -0.5, -1.0},
           kBehindRight = {1.0, -0.5, -1.0};

// The visible part's corners in the projection of `which`, in the fan's order: its topmost
// corner first, the face's winding kept.
std::vector<gfx3d_tvertex> visible_corners(variant which) {
    const double k = which == variant::flat ? 1.0 : 2.0;  // the Gouraud projection's focal length
    auto projected = [k](vec3 p) {
        return gfx3d_tvertex{{k * p.x / p.z, 1.0 + k * p.y / p.z, k * p.z}, 1.0, 0, 0};
    };
    return {projected(kApex), projected({0.625, -0.5, 0.5}), projected({-0.625, -0.5, 0.5})};
}

class Crossing : public testing::TestWithParam<FrontCase> {};

// The clipped face covers the pixels, with the depths, of a triangle drawn from the visible
// part's corners; the unclipped renderer draws it elsewhere too (mirrored, or at negative
// depth), which is the fault.
TEST_P(Crossing, CoversOnlyItsVisiblePart) {
    const variant which = GetParam().which;
    Texture texture;
    Triangles tri({kApex, kBehindRight, kBehindLeft});
    tri.texture = texture.image();
    const mat4 model = identity();
    RenderTarget clipped;
    draw(which, true, clipped.dest(), clipped.depth(), tri.mesh(), &model);

    const std::vector<gfx3d_tvertex> c = visible_corners(which);
    RenderTarget expected;
    gfx_image image = texture.image();
    ::draw(which, expected, &image, c[0], c[1], c[2], kColour);
    const std::vector<int> want = expected.drawn(), got = clipped.drawn();
    EXPECT_GT(want.size(), 20000u);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(clipped.same_depth(expected));
    EXPECT_TRUE(clipped.guards_intact());
    if (which == variant::flat) {
        EXPECT_TRUE(clipped.same_frame(expected));  // one colour
    }

    // Every depth written is that of a point at or beyond the plane.
    const double nearest = which == variant::flat ? kNear : 2 * kNear;
    for (int i : got) EXPECT_GE(clipped.depth_at(i % GFX_WIDTH, i / GFX_WIDTH), nearest);

    RenderTarget unclipped;
    draw(which, false, unclipped.dest(), unclipped.depth(), tri.mesh(), &model);
    EXPECT_NE(unclipped.drawn(), want);
}

// Screen position of a view-space point under the projection of `which`.
std::pair<double, double> on_screen(variant which, vec3 p) {
    const double k = which == variant::flat ? 180.0 : 360.0;
    return {320 + k * p.x / p.z, 140 - k * p.y / p.z};
}

// The drawn pixels fill the convex polygon (screen positions, in order): none lies more than
// 1.5 pixels outside it, none more than 1.5 pixels inside it is left out.
void expect_fills(const RenderTarget& t, const std::vector<std::pair<double, double>>& polygon) {
    const size_t n = polygon.size();
    // The smallest signed distance of (x, y) from the polygon's edges.
    auto inside_by = [&](double x, double y) {
        double lowest = 1e9;
        for (size_t e = 0; e < n; e++) {
            const auto [x0, y0] = polygon[e];
            const auto [x1, y1] = polygon[(e + 1) % n];
            const double len = std::hypot(x1 - x0, y1 - y0);
            lowest = std::min(lowest, ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / len);
        }
        return lowest;
    };
    // The polygon's winding sets which sign is inside: its centre is inside every edge.
    double cx = 0, cy = 0;
    for (const auto& [x, y] : polygon) cx += x / n, cy += y / n;
    const double sign = inside_by(cx, cy) > 0 ? 1.0 : -1.0;
    ASSERT_GT(sign * inside_by(cx, cy), 0.0);
    int drawn = 0, outside = 0, missing = 0;
    for (int y = 0; y < GFX_HEIGHT; y++)
        for (int x = 0; x < GFX_WIDTH; x++) {
            const bool is_drawn = t.pixel(x, y) != kFrameFill;
            const double d = sign * inside_by(x + 0.5, y + 0.5);
            drawn += is_drawn;
            outside += is_drawn && d < -1.5;
            missing += !is_drawn && d > 1.5;
        }
    EXPECT_GT(drawn, 20000);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(t.guards_intact());
}

// The cut corners' texel coordinates are interpolated along the cut edges in view space and
// rounded to the nearest texel: on C-B (u 0 to 7, v 0 to 15) at 0.625 from C, u = 4.375 and
// v = 9.375, so (4, 9); on C-A (u 0 to 14) u = 8.75, so (9, 0). A normal matrix of 100 I makes
// every intensity 1 or more, so that every pixel is its texel at full light.
TEST(NearClip, CutCornersCarryTexelCoordinatesInterpolatedInViewSpace) {
    Texture texture;
    Triangles tri({kApex, kBehindRight, kBehindLeft});
    for (gfx3d_vertex& v : tri.vertices) v.normal = {0, 1, 0};
    ASSERT_EQ(tri.vertices[1].u, 7);
    ASSERT_EQ(tri.vertices[1].v, 15);
    ASSERT_EQ(tri.vertices[2].u, 14);
    tri.texture = texture.image();
    const mat4 model = identity();
    mat3 bright = {{100, 0, 0, 0, 100, 0, 0, 0, 100}};
    RenderTarget clipped;
    gfx3d_gouraud_tex_mesh_clipped(clipped.dest(), clipped.depth(), tri.mesh(), &model, &bright,
                                   {0, 1, 0}, kNear);

    std::vector<gfx3d_tvertex> c = visible_corners(variant::textured);
    c[0].u = 0, c[0].v = 0;
    c[1].u = 4, c[1].v = 9;
    c[2].u = 9, c[2].v = 0;
    RenderTarget expected;
    gfx_image image = texture.image();
    gfx3d_gouraud_tex_tri(expected.dest(), expected.depth(), &image, c[0], c[1], c[2]);
    EXPECT_GT(expected.drawn().size(), 20000u);
    EXPECT_TRUE(clipped.same_frame(expected));
    EXPECT_TRUE(clipped.same_depth(expected));
}

// One corner behind: the part in front is a quadrilateral, drawn as two triangles that leave no
// gap between them.
TEST_P(Crossing, AQuadrilateralPartIsFilledWithoutGaps) {
    const variant which = GetParam().which;
    Texture texture;
    // A wall at x between -1 and 1, its bottom corner 1.5 units behind the viewer.
    const vec3 a = {-1.0, -0.75, 2.5}, b = {1.0, 0.75, 2.5}, c = {0.0, -0.75, -1.5};
    Triangles tri({a, b, c});
    tri.texture = texture.image();
    const mat4 model = identity();
    RenderTarget t;
    draw(which, true, t.dest(), t.depth(), tri.mesh(), &model);
    // The cuts at z = 0.5: t = 2 / 4 = 0.5 from b and from a.
    expect_fills(t, {on_screen(which, a), on_screen(which, b), on_screen(which, {0.5, 0.0, 0.5}),
                     on_screen(which, {-0.5, -0.75, 0.5})});
}

// Two faces of a floor sharing a diagonal that crosses the plane: each is cut, and the cuts
// meet on the shared edge, with no gap along it.
TEST_P(Crossing, NeighboursCutAlongTheirSharedEdgeLeaveNoGap) {
    const variant which = GetParam().which;
    Texture texture;
    const vec3 near_left = {-1, -0.5, -1}, near_right = {1, -0.5, -1}, far_right = {1, -0.5, 3},
               far_left = {-1, -0.5, 3};
    // Seen from above: near left, far left, far right; near left, far right, near right.
    Triangles floor({near_left, far_left, far_right, near_left, far_right, near_right});
    floor.texture = texture.image();
    const mat4 model = identity();
    RenderTarget t;
    draw(which, true, t.dest(), t.depth(), floor.mesh(), &model);
    expect_fills(t, {on_screen(which, {-1, -0.5, 0.5}), on_screen(which, far_left),
                     on_screen(which, far_right), on_screen(which, {1, -0.5, 0.5})});
}

// A face in front with a corner beyond the walker's range, which the unclipped renderers skip,
// is clipped at the sides instead and fills the frame where it lies.
TEST_P(Crossing, AFaceReachingFarBeyondTheFrameIsDrawnWhereItIsInTheFrame) {
    const variant which = GetParam().which;
    Texture texture;
    const vec3 a = {-1, -0.5, 2}, b = {0, 0.5, 2}, c = {1000, -0.5, 2};
    Triangles tri({a, b, c});
    tri.texture = texture.image();
    const mat4 model = identity();
    RenderTarget t;
    draw(which, true, t.dest(), t.depth(), tri.mesh(), &model);
    expect_fills(t, {on_screen(which, a), on_screen(which, b), on_screen(which, c)});
    RenderTarget unclipped;
    draw(which, false, unclipped.dest(), unclipped.depth(), tri.mesh(), &model);
    EXPECT_TRUE(unclipped.drawn().empty());
}

INSTANTIATE_TEST_SUITE_P(NearClip, Crossing, testing::ValuesIn(kFront),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Behind the plane: nothing ----------------------------------------------------------------

struct BehindCase {
    const char* name;
    std::vector<vec3> corners;
    double near;
};

void PrintTo(const BehindCase& c, std::ostream* os) {
    *os << c.name;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const BehindCase kBehind[] = {
    // What the unclipped Gouraud renderer would draw mirrored in front of the viewer.
    {"behind_the_viewer", {{-1, -1, -2}, {0, 1, -2}, {1, -1, -2}}, kNear},
    {"between_viewer_and_plane", {{-0.1, -0.1, 0.3}, {0, 0.1, 0.3}, {0.1, -0.1, 0.3}}, kNear},
    {"through_the_viewer", {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}, kNear},
    {"touching_the_plane_from_behind", {{-1, -1, 0.5}, {0, 1, -1}, {1, -1, -1}}, kNear},
    {"nan_corner", {{-1, -1, 2}, {0, kNaN, 2}, {1, -1, 2}}, kNear},
    {"in_front_but_near_0", {{-1, -1, 2}, {0, 1, 2}, {1, -1, 2}}, 0.0},
    {"in_front_but_near_negative", {{-1, -1, 2}, {0, 1, 2}, {1, -1, 2}}, -1.0},
    {"in_front_but_near_nan", {{-1, -1, 2}, {0, 1, 2}, {1, -1, 2}}, kNaN},
};

class Behind : public testing::TestWithParam<std::tuple<BehindCase, FrontCase>> {};

TEST_P(Behind, DrawsNothing) {
    const auto& [c, v] = GetParam();
    Texture texture;
    Triangles tri(c.corners);
    tri.texture = texture.image();
    const mat4 model = identity();
    RenderTarget t;
    draw(v.which, true, t.dest(), t.depth(), tri.mesh(), &model, c.near);
    EXPECT_TRUE(t.drawn().empty());
    RenderTarget untouched;
    EXPECT_TRUE(t.same_depth(untouched));
}

INSTANTIATE_TEST_SUITE_P(NearClip, Behind,
                         testing::Combine(testing::ValuesIn(kBehind), testing::ValuesIn(kFront)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The fault the clipping removes: the unclipped Gouraud renderer draws a triangle behind the
// viewer as if it stood in front.
TEST(NearClip, TheUnclippedGouraudRendererMirrorsWhatLiesBehind) {
    Triangles tri(kBehind[0].corners);
    const mat4 model = identity();
    RenderTarget t;
    draw(variant::gouraud, false, t.dest(), t.depth(), tri.mesh(), &model);
    EXPECT_FALSE(t.drawn().empty());
}

// ---- Bands ------------------------------------------------------------------------------------

// Fly-through scenes: shapes all around the eye, some through it, seen with look-at.
void draw_fly_through(RenderTarget& t, const std::vector<gfx3d_mesh>& meshes, double time) {
    gfx3d_clear_zbuffer(t.depth());
    mat4 view;
    mat4_look_at(&view, {std::sin(time), 0.2, time}, {0.3, 0.0, time + 2.0}, {0, 1, 0});
    for (size_t k = 0; k < meshes.size(); k++) {
        mat4 placed = identity(), model;
        mat4_rotate_y(&placed, time * (k + 1));
        mat4_translate(&placed, {k % 2 ? 0.6 : -0.6, 0.0, 1.5 * k});
        mat4_mul(&model, &view, &placed);
        draw(static_cast<variant>(k % 3), true, t.dest(), t.depth(), meshes[k], &model, 0.2);
    }
}

// Six built shapes, textured, for the fly-through scenes.
struct FlyThroughShapes {
    Texture texture;
    Owned shapes[6];
    std::vector<gfx3d_mesh> meshes;
    FlyThroughShapes() {
        for (Owned& o : shapes) o.m.texture = texture.image();
        EXPECT_TRUE(gfx3d_mesh_torus(&shapes[0].m, 1.0, 0.3, 32, 12));
        EXPECT_TRUE(gfx3d_mesh_sphere(&shapes[1].m, 0.8, 16, 10));
        EXPECT_TRUE(gfx3d_mesh_cube(&shapes[2].m, 1.1));
        EXPECT_TRUE(gfx3d_mesh_plane(&shapes[3].m, 6.0, 30.0, 6, 30));
        EXPECT_TRUE(gfx3d_mesh_torus(&shapes[4].m, 0.9, 0.4, 20, 8));
        EXPECT_TRUE(gfx3d_mesh_sphere(&shapes[5].m, 1.3, 20, 12));
        for (Owned& o : shapes) meshes.push_back(o.m);
    }
};

TEST(NearClip, OneTwoAndThreeBandsDrawTheSameBits) {
    const FlyThroughShapes fly;
    const std::vector<gfx3d_mesh>& meshes = fly.meshes;

    struct Pool {
        gfx_bands* p;
        ~Pool() { gfx_bands_destroy(p); }
    };
    Pool two{gfx_bands_create(2)}, three{gfx_bands_create(3)};
    const int odd_split[2] = {131, 132};
    Pool three_odd{gfx_bands_create(3)};
    gfx_bands_set_split(three_odd.p, odd_split);
    size_t drawn = 0;
    for (int frame = 0; frame < 24; frame++) {
        const double time = 0.4 * frame;
        RenderTarget one;
        draw_fly_through(one, meshes, time);
        drawn += one.drawn().size();
        for (gfx_bands* pool : {two.p, three.p, three_odd.p}) {
            RenderTarget banded;
            gfx_bands_draw(pool, [&](const gfx_band&) { draw_fly_through(banded, meshes, time); });
            ASSERT_TRUE(one.same_frame(banded))
                << "frame " << frame << ", " << gfx_bands_count(pool) << " bands";
            ASSERT_TRUE(one.same_depth(banded));
        }
    }
    EXPECT_GT(drawn, 24u * 20000u);
}

// A tracked depth buffer learns every pixel the clipped faces write: its dirty-row clears give
// the same frames as full clears, on one thread and in bands.
TEST(NearClip, TrackedDepthBuffersClearWhatTheClippedFacesWrote) {
    const FlyThroughShapes fly;
    struct Pool {
        gfx_bands* p;
        ~Pool() { gfx_bands_destroy(p); }
    };
    for (int threads : {1, 3}) {
        Pool pool{gfx_bands_create(threads)};
        RenderTarget tracked, full;
        struct Tracking {  // untracked however the test ends, before the buffer goes
            double* z;
            ~Tracking() { gfx3d_untrack_zbuffer(z); }
        } tracking{tracked.depth()};
        gfx3d_track_zbuffer(tracked.depth());
        for (int frame = 0; frame < 24; frame++) {
            const double time = 0.37 * frame;
            gfx_bands_draw(pool.p,
                           [&](const gfx_band&) { draw_fly_through(tracked, fly.meshes, time); });
            draw_fly_through(full, fly.meshes, time);
            ASSERT_TRUE(tracked.same_frame(full)) << threads << " bands, frame " << frame;
            ASSERT_TRUE(tracked.same_depth(full)) << threads << " bands, frame " << frame;
        }
    }
}

}  // namespace
