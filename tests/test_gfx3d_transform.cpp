// Depth buffer clear and the Gouraud and flat vertex transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "support/gfx3d_target.h"

namespace {

const mat3 kIdentity3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// One vertex through both transforms with the identity model matrix.
struct OneVertex {
    // mesh points at vertex and out inside this same object, so a copy would still read and write
    // the original's members.
    gfx3d_vertex vertex;
    gfx3d_tvertex out{{-1, -1, -1}, -1.0, -1, -1};
    gfx3d_mesh mesh{1, &vertex, &out, 0, nullptr, {}};
    mat4 model;
    OneVertex(vec3 position, vec3 normal) : vertex{position, normal, 11, -12} {
        mat4_identity(&model);
    }
    gfx3d_tvertex gouraud(vec3 light) {
        gfx3d_transform_vertices_gouraud(&mesh, &model, &kIdentity3, &light);
        return out;
    }
    gfx3d_tvertex flat() {
        gfx3d_transform_vertices_flat(&mesh, &model);
        return out;
    }
};

struct ProjectCase {
    const char* name;
    vec3 view;
    vec3 gouraud, flat;
    int gouraud_col, gouraud_row, flat_col, flat_row;
};

class Projection : public testing::TestWithParam<ProjectCase> {};

TEST_P(Projection, MatchesTheScreenMapping) {
    const ProjectCase& c = GetParam();
    OneVertex v(c.view, {0, 0, -1});
    const gfx3d_tvertex g = v.gouraud({0, 0, 0});
    EXPECT_EQ(g.projected.x, c.gouraud.x);
    EXPECT_EQ(g.projected.y, c.gouraud.y);
    EXPECT_EQ(g.projected.z, c.gouraud.z);
    // The column is 320 + 180 x and the row 320 - 180 y, with y upwards: in the up_right case y is
    // 1.5, which lands on row 50.
    EXPECT_EQ(static_cast<int>(320.0 + g.projected.x * 180.0), c.gouraud_col);
    EXPECT_EQ(static_cast<int>(320.0 - g.projected.y * 180.0), c.gouraud_row);
    EXPECT_EQ(g.u, 11);
    EXPECT_EQ(g.v, -12);
    // This has to follow gouraud(): the intensity compared below is the one that call left in out.
    const gfx3d_tvertex f = v.flat();
    EXPECT_EQ(f.projected.x, c.flat.x);
    EXPECT_EQ(f.projected.y, c.flat.y);
    EXPECT_EQ(f.projected.z, c.flat.z);
    EXPECT_EQ(static_cast<int>(320.0 + f.projected.x * 180.0), c.flat_col);
    EXPECT_EQ(static_cast<int>(320.0 - f.projected.y * 180.0), c.flat_row);
    EXPECT_EQ(f.intensity, g.intensity);  // the flat transform leaves the light alone
}

// The expected values follow from the view position: flat gives (x / z, y / z + 1, z) and Gouraud
// (2x / z, 2y / z + 1, 2z). For up_right that is (0.25, 1.25, 2) and (0.5, 1.5, 4).
INSTANTIATE_TEST_SUITE_P(
    Vertices, Projection,
    testing::Values(
        ProjectCase{"right", {1, 0, 2}, {1, 1, 4}, {0.5, 1, 2}, 500, 140, 410, 140},
        ProjectCase{"up_right", {0.5, 0.5, 2}, {0.5, 1.5, 4}, {0.25, 1.25, 2}, 410, 50, 365, 95}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GouraudLight, PointLightWithXAndYScaledDown) {
    OneVertex v({0, 0, 5}, {0, 0, -1});
    // The light is offset from the vertex by (0, 1, -4), of length sqrt(17), and the dot product
    // of that with the normal (0, 0, -1) is 4.
    EXPECT_EQ(v.gouraud({0, 1, 1}).intensity, 4 / std::sqrt(17.0));
    EXPECT_EQ(v.gouraud({0, 1, 1}).intensity, 0.9701425001453319);
}

TEST(GouraudLight, FacingAwayIsExactlyDark) {
    OneVertex v({0, 0, 5}, {0, 0, 1});
    EXPECT_EQ(v.gouraud({0, 1, 1}).intensity, 0.0);
    // -0.0 compares equal to 0.0, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(v.gouraud({0, 1, 1}).intensity));
}

TEST(GouraudLight, NegativeDepthIsMirrored) {
    OneVertex behind({0.3, -0.2, -2.7}, {0.1, 0.2, -1});
    OneVertex ahead({0.3, -0.2, 2.7}, {0.1, 0.2, -1});
    const gfx3d_tvertex b = behind.gouraud({0, 1, 1}), a = ahead.gouraud({0, 1, 1});
    EXPECT_EQ(b.projected.x, a.projected.x);
    EXPECT_EQ(b.projected.y, a.projected.y);
    EXPECT_EQ(b.projected.z, 5.4);
    EXPECT_EQ(b.intensity, a.intensity);
    // Rules out that the two intensities match only because both are dark.
    EXPECT_GT(a.intensity, 0.0);
    EXPECT_EQ(behind.flat().projected.z, -2.7);  // the flat transform does not mirror
}

// A record with counts but a missing array (a failed allocation, a hand-made record) is left
// as it is, as the draw functions leave it.
TEST(Transforms, RecordWithCountsButNoArraysIsLeftAlone) {
    gfx3d_vertex vertices[4] = {};
    const gfx3d_tvertex untouched{{-1, -2, -3}, -4.0, -5, -6};
    gfx3d_tvertex scratch[4] = {untouched, untouched, untouched, untouched};
    mat4 model;
    mat4_identity(&model);
    const vec3 light{0, 1, 1};
    // One record lacks its vertices, one its scratch array, one both. The last claims 4000000
    // vertices, so a loop that trusted the count would run through null pointers.
    for (gfx3d_mesh mesh : {gfx3d_mesh{4, nullptr, scratch, 0, nullptr, {}},
                            gfx3d_mesh{4, vertices, nullptr, 0, nullptr, {}},
                            gfx3d_mesh{4000000, nullptr, nullptr, 0, nullptr, {}}}) {
        gfx3d_transform_vertices_gouraud(&mesh, &model, &kIdentity3, &light);
        gfx3d_transform_vertices_flat(&mesh, &model);
    }
    // Only the first record pointed at scratch, so this shows that missing vertices stop the
    // writing; for the other two, returning at all is the check.
    for (const gfx3d_tvertex& t : scratch) {
        EXPECT_EQ(t.projected.x, untouched.projected.x);
        EXPECT_EQ(t.intensity, untouched.intensity);
        EXPECT_EQ(t.u, untouched.u);
    }
}

TEST(DepthBuffer, ClearFillsEveryEntry) {
    RenderTarget t;
    // An entry the clear skipped would still hold its own index, such as 7, instead of 100000.0.
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) t.depth()[i] = i;
    gfx3d_clear_zbuffer(t.depth());
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) ASSERT_EQ(t.depth()[i], 100000.0) << i;
    EXPECT_TRUE(t.guards_intact());
}

}  // namespace
