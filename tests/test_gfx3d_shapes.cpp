// Meshes from arrays and shapes: gfx3d_mesh_alloc and the cube, sphere, torus and plane builders
// (their counts, closed surfaces, winding as drawn by the renderer, texel coordinates), and bad
// arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "support/gfx3d_target.h"
#include <marzipan/bands.h>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A mesh freed at the end of the scope.
struct Owned {
    gfx3d_mesh m{};
    ~Owned() { gfx3d_free_mesh(&m); }
};

vec3 sub(vec3 a, vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3 cross(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct ShapeCase {
    const char* name;
    std::function<bool(gfx3d_mesh*)> build;
    uint32_t vertices, faces;
    bool closed;
    // The surface's outward unit normal at a vertex position (the cube: at a vertex of the
    // side whose outward normal is n).
    std::function<vec3(vec3 position, vec3 n)> outward;
};

// A cube's vertex lies on the plane of its side: its normal is that side's axis, and the
// position's component along it is half the edge.
vec3 cube_side(vec3 p, vec3 n) {
    const double along = vec3_dot(p, n);
    return std::fabs(along - 0.75) < 1e-15 ? n : vec3{0, 0, 0};
}
vec3 from_centre(vec3 p, vec3) {
    return vec3_normalize(p);
}
// The torus of major radius 1: away from the nearest point of the tube's centre circle.
vec3 from_tube(vec3 p, vec3) {
    const double r = std::sqrt(p.x * p.x + p.z * p.z);
    return vec3_normalize({p.x - p.x / r, p.y, p.z - p.z / r});
}
vec3 upwards(vec3, vec3) {
    return {0, 1, 0};
}

const ShapeCase kShapes[] = {
    {"cube", [](gfx3d_mesh* m) { return gfx3d_mesh_cube(m, 1.5); }, 24, 12, true, cube_side},
    {"sphere_8x5", [](gfx3d_mesh* m) { return gfx3d_mesh_sphere(m, 1.0, 8, 5); }, 54, 64, true,
     from_centre},
    {"sphere_3x2", [](gfx3d_mesh* m) { return gfx3d_mesh_sphere(m, 0.9, 3, 2); }, 12, 6, true,
     from_centre},
    {"torus_12x6", [](gfx3d_mesh* m) { return gfx3d_mesh_torus(m, 1.0, 0.4, 12, 6); }, 91, 144,
     true, from_tube},
    {"torus_3x3", [](gfx3d_mesh* m) { return gfx3d_mesh_torus(m, 1.0, 0.5, 3, 3); }, 16, 18, true,
     from_tube},
    {"plane_4x2", [](gfx3d_mesh* m) { return gfx3d_mesh_plane(m, 2.0, 3.0, 4, 2); }, 15, 16, false,
     upwards},
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Shape : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, CountsIndicesNormalsAndTexcoords) {
    const ShapeCase& c = GetParam();
    Owned o;
    ASSERT_TRUE(c.build(&o.m));
    const gfx3d_mesh& m = o.m;
    EXPECT_EQ(m.vertex_count, c.vertices);
    EXPECT_EQ(m.face_count, c.faces);
    ASSERT_NE(m.vertices, nullptr);
    ASSERT_NE(m.transformed_vertices, nullptr);
    ASSERT_NE(m.faces, nullptr);
    ASSERT_NE(m.texcoords, nullptr);
    for (uint32_t j = 0; j < m.face_count; j++) {
        EXPECT_LT(m.faces[j].a, m.vertex_count);
        EXPECT_LT(m.faces[j].b, m.vertex_count);
        EXPECT_LT(m.faces[j].c, m.vertex_count);
    }
    for (uint32_t i = 0; i < m.vertex_count; i++) {
        const gfx3d_vertex& v = m.vertices[i];
        const vec3 out = c.outward(v.position, v.normal);
        EXPECT_NEAR(v.normal.x, out.x, 1e-12) << i;
        EXPECT_NEAR(v.normal.y, out.y, 1e-12) << i;
        EXPECT_NEAR(v.normal.z, out.z, 1e-12) << i;
        EXPECT_GE(m.texcoords[i].s, 0.0f);
        EXPECT_LE(m.texcoords[i].s, 1.0f);
        EXPECT_GE(m.texcoords[i].t, 0.0f);
        EXPECT_LE(m.texcoords[i].t, 1.0f);
        // No texture in the record: every texel coordinate scales to 0.
        EXPECT_EQ(v.u, 0);
        EXPECT_EQ(v.v, 0);
    }
}

// Edges by position: on a closed surface every edge is shared by exactly two faces, which run
// along it in opposite directions (one orientation throughout). On the plane the edges of the
// outline have one face, every other edge two.
TEST_P(Shape, EveryEdgeIsSharedByTwoFacesWhereTheShapeIsClosed) {
    const ShapeCase& c = GetParam();
    Owned o;
    ASSERT_TRUE(c.build(&o.m));
    const gfx3d_mesh& m = o.m;
    using point = std::tuple<double, double, double>;
    auto at = [&](uint32_t i) {
        const vec3 p = m.vertices[i].position;
        return point{p.x, p.y, p.z};
    };
    std::map<std::pair<point, point>, int> directed;
    for (uint32_t j = 0; j < m.face_count; j++) {
        const gfx3d_face& f = m.faces[j];
        const uint32_t k[3] = {f.a, f.b, f.c};
        for (int e = 0; e < 3; e++) {
            const point p = at(k[e]), q = at(k[(e + 1) % 3]);
            ASSERT_NE(p, q) << "face " << j << " has a degenerate edge";
            directed[{p, q}]++;
        }
    }
    int outline = 0;
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "an edge runs twice in one direction";
        const bool reversed = directed.count({edge.second, edge.first}) > 0;
        if (c.closed)
            EXPECT_TRUE(reversed) << "an edge with one face on a closed shape";
        else
            outline += !reversed;
    }
    if (!c.closed) {
        EXPECT_EQ(outline, 2 * (4 + 2));  // the plane's 4 x 2 squares
    }
}

// The outward normal of a face from its winding, (b - a) x (c - a), and its direction from
// the vertex normals.
vec3 wound_normal(vec3 a, vec3 b, vec3 c) {
    return cross(sub(b, a), sub(c, a));
}

// Every face is wound so that (b - a) x (c - a) points out of the surface; each face drawn
// alone through the renderer under two orientations is drawn where that side faces the
// viewer and culled where it faces away. Faces seen nearly edge-on are not judged.
TEST_P(Shape, FrontFacesAreDrawnAndBackFacesCulled) {
    const ShapeCase& c = GetParam();
    Owned o;
    ASSERT_TRUE(c.build(&o.m));
    const gfx3d_mesh& m = o.m;
    for (uint32_t j = 0; j < m.face_count; j++) {
        const gfx3d_face& f = m.faces[j];
        const gfx3d_vertex &a = m.vertices[f.a], &b = m.vertices[f.b], &cv = m.vertices[f.c];
        const vec3 normals = {a.normal.x + b.normal.x + cv.normal.x,
                              a.normal.y + b.normal.y + cv.normal.y,
                              a.normal.z + b.normal.z + cv.normal.z};
        EXPECT_GT(vec3_dot(wound_normal(a.position, b.position, cv.position), normals), 0.0)
            << "face " << j << " is wound inwards";
    }
    // The plane shows its top under one turn and its underside under the other.
    int judged_front = 0, judged_back = 0;
    for (const double turn : {0.6, 2.4}) {
        mat4 model;
        mat4_identity(&model);
        mat4_rotate_x(&model, turn);
        mat4_rotate_y(&model, 0.7 * turn);
        mat4_translate(&model, {0.0, -0.5, 4.0});  // wholly in the frame
        mat3 normal;
        mat4_to_inverse_transpose_mat3(&model, &normal);
        for (uint32_t j = 0; j < m.face_count; j++) {
            const gfx3d_face& f = m.faces[j];
            const vec3 a = mat4_mul_vec3(m.vertices[f.a].position, &model),
                       b = mat4_mul_vec3(m.vertices[f.b].position, &model),
                       cc = mat4_mul_vec3(m.vertices[f.c].position, &model);
            const vec3 centre = {(a.x + b.x + cc.x) / 3, (a.y + b.y + cc.y) / 3,
                                 (a.z + b.z + cc.z) / 3};
            // The outward side faces the viewer where it points back along the line of sight.
            const double facing =
                -vec3_dot(vec3_normalize(wound_normal(a, b, cc)), vec3_normalize(centre));
            if (std::fabs(facing) < 0.1) continue;
            gfx3d_mesh one = m;
            one.faces = m.faces + j;
            one.face_count = 1;
            RenderTarget t;
            gfx3d_gouraud_mesh(t.dest(), t.depth(), one, &model, &normal, {0, 1, 0}, 0xFFFFFFFF);
            if (facing > 0) {
                EXPECT_FALSE(t.drawn().empty()) << "front face " << j << " culled, turn " << turn;
                judged_front++;
            } else {
                EXPECT_TRUE(t.drawn().empty()) << "back face " << j << " drawn, turn " << turn;
                judged_back++;
            }
        }
    }
    EXPECT_GT(judged_front, 0);
    EXPECT_GT(judged_back, 0);
}

// The texel coordinates follow the texture in the record when the shape is built, and
// gfx3d_set_texture gives the same bits afterwards.
TEST_P(Shape, TexelCoordinatesScaleToTheTextureBeforeOrAfter) {
    const ShapeCase& c = GetParam();
    Owned before, after;
    before.m.texture = {nullptr, 64, 32};
    ASSERT_TRUE(c.build(&before.m));
    ASSERT_TRUE(c.build(&after.m));
    const gfx_image texture{nullptr, 64, 32};
    gfx3d_set_texture(&after.m, &texture);
    int max_u = 0, max_v = 0;
    for (uint32_t i = 0; i < before.m.vertex_count; i++) {
        const gfx3d_vertex &p = before.m.vertices[i], &q = after.m.vertices[i];
        EXPECT_EQ(p.u, q.u);
        EXPECT_EQ(p.v, q.v);
        EXPECT_EQ(p.u, static_cast<int32_t>(64.0f * before.m.texcoords[i].s));
        max_u = std::max(max_u, p.u);
        max_v = std::max(max_v, p.v);
    }
    EXPECT_EQ(max_u, 64);  // s = 1 is one past the last column, as the loaders make it
    EXPECT_EQ(max_v, 32);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Shape, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bad arguments --------------------------------------------------------------------------

struct BadShapeCase {
    const char* name;
    std::function<bool(gfx3d_mesh*)> build;
};

void PrintTo(const BadShapeCase& c, std::ostream* os) {
    *os << c.name;
}

const BadShapeCase kBadShapes[] = {
    {"cube_size_0", [](gfx3d_mesh* m) { return gfx3d_mesh_cube(m, 0.0); }},
    {"cube_size_negative", [](gfx3d_mesh* m) { return gfx3d_mesh_cube(m, -1.0); }},
    {"cube_size_nan", [](gfx3d_mesh* m) { return gfx3d_mesh_cube(m, kNaN); }},
    {"cube_size_infinite", [](gfx3d_mesh* m) { return gfx3d_mesh_cube(m, kInf); }},
    {"sphere_2_segments", [](gfx3d_mesh* m) { return gfx3d_mesh_sphere(m, 1, 2, 4); }},
    {"sphere_1_ring", [](gfx3d_mesh* m) { return gfx3d_mesh_sphere(m, 1, 8, 1); }},
    {"sphere_1025_rings", [](gfx3d_mesh* m) { return gfx3d_mesh_sphere(m, 1, 8, 1025); }},
    {"sphere_radius_nan", [](gfx3d_mesh* m) { return gfx3d_mesh_sphere(m, kNaN, 8, 4); }},
    {"torus_minor_equal_major", [](gfx3d_mesh* m) { return gfx3d_mesh_torus(m, 1, 1, 8, 4); }},
    {"torus_minor_0", [](gfx3d_mesh* m) { return gfx3d_mesh_torus(m, 1, 0, 8, 4); }},
    {"torus_2_sides", [](gfx3d_mesh* m) { return gfx3d_mesh_torus(m, 1, 0.5, 8, 2); }},
    {"torus_too_many_segments",
     [](gfx3d_mesh* m) { return gfx3d_mesh_torus(m, 1, 0.5, 1 << 30, 8); }},
    {"plane_0_columns", [](gfx3d_mesh* m) { return gfx3d_mesh_plane(m, 1, 1, 0, 1); }},
    {"plane_negative_rows", [](gfx3d_mesh* m) { return gfx3d_mesh_plane(m, 1, 1, 1, -3); }},
    {"plane_width_infinite", [](gfx3d_mesh* m) { return gfx3d_mesh_plane(m, kInf, 1, 1, 1); }},
    {"null_record", [](gfx3d_mesh*) { return gfx3d_mesh_cube(nullptr, 1.0); }},
    {"alloc_negative_vertices", [](gfx3d_mesh* m) { return gfx3d_mesh_alloc(m, -1, 3); }},
    {"alloc_negative_faces", [](gfx3d_mesh* m) { return gfx3d_mesh_alloc(m, 3, -1); }},
};

class BadShape : public testing::TestWithParam<BadShapeCase> {};

TEST_P(BadShape, ReturnsFalseAndLeavesTheRecordAlone) {
    gfx3d_mesh m;
    std::memset(static_cast<void*>(&m), 0x5C, sizeof m);  // whatever it held
    gfx3d_mesh copy;
    std::memcpy(static_cast<void*>(&copy), &m, sizeof m);
    EXPECT_FALSE(GetParam().build(&m));
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BadShape, testing::ValuesIn(kBadShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- gfx3d_mesh_alloc ----------------------------------------------------------------------

TEST(MeshAlloc, EveryArrayZeroedTheTextureKept) {
    uint8_t texel[4] = {1, 2, 3, 4};
    Owned o;
    o.m.texture = {texel, 1, 1};
    ASSERT_TRUE(gfx3d_mesh_alloc(&o.m, 5, 7));
    const gfx3d_mesh& m = o.m;
    EXPECT_EQ(m.vertex_count, 5u);
    EXPECT_EQ(m.face_count, 7u);
    EXPECT_EQ(m.texture.data, texel);
    ASSERT_TRUE(m.vertices && m.transformed_vertices && m.faces && m.texcoords);
    auto all_zero = [](const void* p, size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < bytes; k++)
            if (b[k]) return false;
        return true;
    };
    EXPECT_TRUE(all_zero(m.vertices, 5 * sizeof(gfx3d_vertex)));
    EXPECT_TRUE(all_zero(m.transformed_vertices, 5 * sizeof(gfx3d_tvertex)));
    EXPECT_TRUE(all_zero(m.texcoords, 5 * sizeof(gfx3d_texcoord)));
    EXPECT_TRUE(all_zero(m.faces, 7 * sizeof(gfx3d_face)));
}

// A point mesh has no faces: its face array is null, the vertices are there.
TEST(MeshAlloc, NoFacesGiveANullFaceArray) {
    Owned o;
    ASSERT_TRUE(gfx3d_mesh_alloc(&o.m, 3, 0));
    EXPECT_EQ(o.m.faces, nullptr);
    EXPECT_NE(o.m.vertices, nullptr);
    EXPECT_NE(o.m.transformed_vertices, nullptr);
}

// A triangle filled by hand into an allocated record draws under every renderer, on one thread
// and in bands; the same record without its transformed_vertices draws nothing.
TEST(MeshAlloc, AHandFilledTriangleDrawsAndOneWithoutScratchDoesNot) {
    uint8_t texels[4 * 4];
    for (int k = 0; k < 16; k++) texels[k] = static_cast<uint8_t>(40 + 13 * k);
    Owned o;
    o.m.texture = {texels, 2, 2};
    ASSERT_TRUE(gfx3d_mesh_alloc(&o.m, 3, 1));
    o.m.vertices[0] = {{-0.5, -0.5, 2.0}, {0, 0, -1}, 0, 2};
    o.m.vertices[1] = {{0.0, 0.5, 2.0}, {0, 0, -1}, 1, 0};
    o.m.vertices[2] = {{0.5, -0.5, 2.0}, {0, 0, -1}, 2, 2};
    o.m.faces[0] = {0, 1, 2};
    mat4 model;
    mat4_identity(&model);
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    auto draw_all = [&](RenderTarget& t, const gfx3d_mesh& m) {
        gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
        gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0});
        gfx3d_flat_mesh(t.dest(), t.depth(), m, &model, 0x80FF80FF);
        gfx3d_flat_mesh_clipped(t.dest(), t.depth(), m, &model, 0x80FF80FF, 0.1);
        gfx3d_gouraud_mesh_clipped(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF,
                                   0.1);
        gfx3d_gouraud_tex_mesh_clipped(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0.1);
    };
    RenderTarget one;
    draw_all(one, o.m);
    EXPECT_GT(one.drawn().size(), 1000u);

    gfx_bands* pool = gfx_bands_create(3);
    RenderTarget banded;
    gfx_bands_draw(pool, [&](const gfx_band&) { draw_all(banded, o.m); });
    gfx_bands_destroy(pool);
    EXPECT_TRUE(one.same_frame(banded));
    EXPECT_TRUE(one.same_depth(banded));

    gfx3d_mesh without = o.m;
    without.transformed_vertices = nullptr;
    RenderTarget none;
    draw_all(none, without);
    EXPECT_TRUE(none.drawn().empty());
}

}  // namespace
