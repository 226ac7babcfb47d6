// Point meshes and the starfield: dot sizes by depth, the depth test on the vertex's own pixel,
// vertices that must not be drawn, and the starfield's wrap in time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/frame_fixture.h"
#include "support/guarded_frame.h"
#include <marzipan/gfx3d.h>

namespace {
// The point draws and the disc() helper share this colour, so the drawn pixels and the expected
// ones come from the same word.
constexpr uint32_t kDot = 0xF0E0D0C0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A mesh over vectors of vertices, with a depth buffer cleared to the far value.
struct PointScene {
    // mesh() hands out raw pointers into these vectors, so the scene must outlive the mesh and
    // neither vector may be resized while a mesh is in use.
    std::vector<gfx3d_vertex> vertices;
    std::vector<gfx3d_tvertex> transformed;
    std::vector<double> zbuffer = std::vector<double>(GFX_FRAME_PIXELS, GFX3D_DEPTH_CLEAR);
    mat4 model;

    // Scratch gets one slot per vertex. The model starts as identity, so a position is taken as it
    // stands until a test moves the matrix.
    explicit PointScene(std::vector<vec3> positions) {
        for (vec3 p : positions) vertices.push_back({p, {0, 0, 1}, 0, 0});
        transformed.resize(vertices.size());
        mat4_identity(&model);
    }
    gfx3d_mesh mesh() {
        return {uint32_t(vertices.size()), vertices.data(), transformed.data(), 0, nullptr, {}};
    }
};

// Draws the expected disc with the engine's own circle fill on a fresh frame. The tests therefore
// pin a dot's centre, radius and clipping, not the shape of a circle.
PixelSet disc(int cx, int cy, int r) {
    TestFrame frame;
    gfx_fillcircle(frame.data(), cx, cy, r, kDot);
    return frame.changed();
}

struct DotCase {
    const char* name;
    vec3 position;
    PixelSet expected;
};
void PrintTo(const DotCase& c, std::ostream* os) {
    *os << c.name;
}

class PointMeshDot : public testing::TestWithParam<DotCase> {};

TEST_P(PointMeshDot, HasTheSizeOfItsDepth) {
    const DotCase& c = GetParam();
    PointScene scene({c.position});
    TestFrame frame;
    gfx3d_point_mesh(frame.data(), scene.zbuffer.data(), scene.mesh(), &scene.model, kDot);
    EXPECT_EQ(frame.changed(), c.expected);
    EXPECT_TRUE(frame.guard_intact());
    for (double z : scene.zbuffer) ASSERT_EQ(z, GFX3D_DEPTH_CLEAR);  // read, never written
}

// The cases fit column 320 + 180 * x / z and row 140 - 180 * y / z, both truncated. {0, -1, 2}
// gives column 320 and row 140 + 90 = 230; the corner case gives 639.5 and 359.5, hence pixel
// (639, 359). The radius halves as the depth doubles: 8 at depth 1, 4 at depth 2.
INSTANTIATE_TEST_SUITE_P(
    Depths, PointMeshDot,
    testing::Values(
        DotCase{"disc_below_centre", {0, -1, 2}, disc(320, 230, 4)},  // 49 pixels at row 230
        DotCase{"depth_2_disc", {0, 0, 2}, disc(320, 140, 4)},
        DotCase{"depth_1_disc", {0, 0, 1}, disc(320, 140, 8)},
        DotCase{"depth_4_block", {0, 0, 4}, pixel_box(320, 321, 140, 141)},
        DotCase{"depth_8_pixel", {0, 0, 8}, {{320, 140}}},
        DotCase{"depth_half_nothing", {0, 0, 0.5}, {}},
        DotCase{"depth_zero_nothing", {1, 1, 0}, {}}, DotCase{"behind_nothing", {0, 0, -2}, {}},
        DotCase{"nan_nothing", {kNaN, 0, 2}, {}}, DotCase{"huge_nothing", {1e300, -1e300, 2}, {}},
        // Own pixel at column -4: nothing, although the disc would reach column 0.
        DotCase{"own_pixel_off_frame", {-3.6, 0, 2}, {}},
        // Column -0.4 truncates to 0: drawn there, the disc clipped by the fill.
        DotCase{"column_truncated_to_zero", {-3.56, 0, 2}, disc(0, 140, 4)},
        DotCase{"bottom_right_corner", {319.5 / 90.0, -219.5 / 90.0, 2}, disc(639, 359, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointMesh, DepthTestUsesTheVertexPixelOnly) {
    PointScene scene({{0, 0, 2}});
    TestFrame frame;
    // Nearer surfaces everywhere but under the vertex: the whole disc is drawn.
    for (double& z : scene.zbuffer) z = 1.0;
    // {0, 0, 2} lands on row 140, column 320. The 2.5 here lies behind depth 2 and lets the vertex
    // pass, while the 1.0 in the neighbouring entries would reject any pixel tested on its own.
    scene.zbuffer[140 * GFX_WIDTH + 320] = 2.5;
    gfx3d_point_mesh(frame.data(), scene.zbuffer.data(), scene.mesh(), &scene.model, kDot);
    EXPECT_EQ(frame.changed(), disc(320, 140, 4));

    // Equal depth under the vertex: strict test, nothing drawn.
    TestFrame hidden;
    // Point draws leave the depth buffer as it was, so changing this one entry is enough. The
    // frame must be new because the first one already holds the disc.
    scene.zbuffer[140 * GFX_WIDTH + 320] = 2.0;
    gfx3d_point_mesh(hidden.data(), scene.zbuffer.data(), scene.mesh(), &scene.model, kDot);
    EXPECT_TRUE(hidden.changed().empty());
}

TEST(PointMesh, EmptyOrUnallocatedMeshDrawsNothing) {
    PointScene scene({{0, 0, 2}});
    mat4 model = scene.model;
    TestFrame frame;
    // Value-initialised, so the counts are zero and the pointers null.
    gfx3d_mesh empty{};
    gfx3d_point_mesh(frame.data(), scene.zbuffer.data(), empty, &model, kDot);
    gfx3d_point_mesh_starfield(frame.data(), scene.zbuffer.data(), empty, &model, kDot, 500);
    gfx3d_mesh no_scratch = scene.mesh();
    // The vertex count is still 1 here, so the null pointer alone has to stop the draw.
    no_scratch.transformed_vertices = nullptr;  // a failed allocation
    gfx3d_point_mesh(frame.data(), scene.zbuffer.data(), no_scratch, &model, kDot);
    EXPECT_TRUE(frame.changed().empty());
}

TEST(PointMesh, ManyHostileVerticesStayInTheFrame) {
    std::vector<vec3> positions;
    // Ten values in three nested loops make 1000 vertices. They include depths of zero and below,
    // and quotients that overflow, such as 1e10 / 1e-300. The check concerns the guards around the
    // frame, not which pixels are drawn.
    const double values[] = {0, -0.0, 0.5,    1e-300, -1,
                             3, 1e10, -1e300, kNaN,   std::numeric_limits<double>::infinity()};
    for (double x : values)
        for (double y : values)
            for (double z : values) positions.push_back({x, y, z});
    PointScene scene(positions);
    GuardedFrame frame;
    gfx3d_point_mesh(frame.frame(), scene.zbuffer.data(), scene.mesh(), &scene.model, kDot);
    for (uint32_t t : {0u, 999u, 4294967295u})
        gfx3d_point_mesh_starfield(frame.frame(), scene.zbuffer.data(), scene.mesh(), &scene.model,
                                   kDot, t);
    EXPECT_TRUE(frame.guards_intact());
}

// ---- Starfield -------------------------------------------------------------------------------

struct StarCase {
    const char* name;
    double model_z;
    uint32_t time;
    double slab_z;  // position inside the unit slab after the slide
};
void PrintTo(const StarCase& c, std::ostream* os) {
    *os << c.name;
}

class StarfieldWrap : public testing::TestWithParam<StarCase> {};

TEST_P(StarfieldWrap, SlidesOneUnitPerSecond) {
    const StarCase& c = GetParam();
    PointScene scene({{0, 0, c.model_z}});
    mat4_translate(&scene.model, {0, 0, 3});
    TestFrame frame;
    gfx3d_point_mesh_starfield(frame.data(), scene.zbuffer.data(), scene.mesh(), &scene.model, kDot,
                               c.time);
    // The slide acts on the model's z before the matrix does: at t = 800, 0.25 + 0.8 = 1.05 wraps
    // to 0.05, and the translation makes it 3.05. The tolerance covers the latest time, where the
    // sum is near 4.29 million and neighbouring doubles lie about 1e-9 apart.
    EXPECT_NEAR(scene.transformed[0].projected.z, 3 + c.slab_z, 1e-8);
    EXPECT_EQ(scene.transformed[0].projected.x, 0.0);
    // The projected y is y / z + 1, so a vertex at y = 0 gives 1 whatever its depth.
    EXPECT_EQ(scene.transformed[0].projected.y, 1.0);
}

// The wrap keeps the sign of the sum: -0.25 at t = 0 stays -0.25 and does not become 0.75. The
// late case is 4294967.295 + 0.25, whose fraction is 0.545.
INSTANTIATE_TEST_SUITE_P(Times, StarfieldWrap,
                         testing::Values(StarCase{"t0", 0.25, 0, 0.25},
                                         StarCase{"t500", 0.25, 500, 0.75},
                                         StarCase{"t800_wrapped", 0.25, 800, 0.05},
                                         StarCase{"t1000", 0.25, 1000, 0.25},
                                         StarCase{"negative_t0", -0.25, 0, -0.25},
                                         StarCase{"negative_t500", -0.25, 500, 0.25},
                                         StarCase{"negative_t800", -0.25, 800, 0.55},
                                         StarCase{"late", 0.25, 4294967295u, 0.545}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Starfield, DrawsTheSlidVertexLikeAPoint) {
    // Model z 0.25 at t = 1000 is back at 0.25; translated to depth 2 it is the 49-pixel disc.
    PointScene scene({{0, -1, 0.25}});
    mat4_translate(&scene.model, {0, 0, 1.75});
    TestFrame frame;
    gfx3d_point_mesh_starfield(frame.data(), scene.zbuffer.data(), scene.mesh(), &scene.model, kDot,
                               1000);
    EXPECT_EQ(frame.changed(), disc(320, 230, 4));
    // Both sides of the check above go through gfx_fillcircle, so the literal count also catches a
    // fill that draws nothing.
    EXPECT_EQ(frame.changed().size(), 49u);
}

}  // namespace
