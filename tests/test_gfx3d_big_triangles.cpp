// Triangles whose corners lie within the 16.16 range but more than 32,767 pixels apart: drawn in
// pieces, covering what the whole triangle covers inside the frame, with no gap between pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "support/gfx3d_target.h"

namespace {

struct Corner {
    int col, row;
    double depth;
};

// How far the point (x, y) lies inside the triangle: the least distance to an edge line, taken
// negative outside.
double inside_by(const Corner (&c)[3], double x, double y) {
    const double area = double(c[1].col - c[0].col) * (c[2].row - c[0].row) -
                        double(c[1].row - c[0].row) * (c[2].col - c[0].col);
    double least = INFINITY;
    for (int k = 0; k < 3; k++) {
        const Corner &p = c[k], &q = c[(k + 1) % 3];
        const double dx = q.col - p.col, dy = q.row - p.row;
        double d = (dx * (y - p.row) - dy * (x - p.col)) / std::hypot(dx, dy);
        if (area < 0) d = -d;
        least = std::min(least, d);
    }
    return least;
}

// Edges are walked to within a pixel of the true line (a row's lag along one edge, 16.16
// truncation, rounding at the guard band), so pixels this far from an edge are decided.
constexpr double kMargin = 2.5;

// Every frame pixel (sampled at the middle of its span, x + 0.5 on row y) that lies kMargin
// inside is drawn, with a depth between the corners' depths; every pixel kMargin outside keeps
// the fill. Returns a description of the first few faults, empty when there are none.
std::string coverage_faults(const RenderTarget& t, const Corner (&c)[3]) {
    const double z_lo = std::min({c[0].depth, c[1].depth, c[2].depth});
    const double z_hi = std::max({c[0].depth, c[1].depth, c[2].depth});
    std::ostringstream faults;
    int count = 0;
    for (int y = 0; y < GFX_HEIGHT; y++)
        for (int x = 0; x < GFX_WIDTH; x++) {
            const double inside = inside_by(c, x + 0.5, y);
            const bool drawn = t.pixel(x, y) != kFrameFill;
            const double z = t.depth_at(x, y);
            const char* fault = nullptr;
            if (inside >= kMargin && !drawn) fault = "not drawn";
            if (inside >= kMargin && drawn && !(z >= z_lo && z <= z_hi)) fault = "depth off";
            if (inside <= -kMargin && drawn) fault = "drawn outside";
            if (fault && count++ < 5) faults << fault << " at " << x << "," << y << "; ";
        }
    if (count > 0) faults << count << " faults";
    return faults.str();
}

gfx3d_tvertex vertex(const Corner& c, double intensity, int u, int v) {
    return at_pixel(c.col, c.row, c.depth, intensity, u, v);
}

// Draws the triangle with one variant, in the winding that faces the viewer.
void draw_front(variant which, RenderTarget& t, const gfx_image* texture, const Corner (&c)[3]) {
    gfx3d_tvertex a = vertex(c[0], 0.9, 0, 0), b = vertex(c[1], 0.5, 30, 0),
                  d = vertex(c[2], 0.1, 0, 30);
    const double cross = (b.projected.x - a.projected.x) * (d.projected.y - a.projected.y) -
                         (b.projected.y - a.projected.y) * (d.projected.x - a.projected.x);
    if (cross > 0) std::swap(b, d);
    draw(which, t, texture, a, b, d, 0xF0E0D0FF);
}

struct Texture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(4 * 32 * 32, 200);
    gfx_image image{texels.data(), 32, 32};
};

struct BigCase {
    const char* name;
    Corner corners[3];
    int drawn_at_least;  // pixels in the frame
    friend void PrintTo(const BigCase& c, std::ostream* os) { *os << c.name; }
};

class BigTriangle : public testing::TestWithParam<std::tuple<BigCase, variant>> {};

TEST_P(BigTriangle, CoversItsPixelsInTheFrame) {
    const auto& [c, which] = GetParam();
    Texture tex;
    RenderTarget t;
    draw_front(which, t, &tex.image, c.corners);
    EXPECT_EQ(coverage_faults(t, c.corners), "");
    EXPECT_GE(static_cast<int>(t.drawn().size()), c.drawn_at_least);
    EXPECT_TRUE(t.guards_intact());
}

const BigCase kBigCases[] = {
    {"wall_over_the_whole_frame",
     {{-30000, -30000, 1}, {30000, -20000, 9}, {0, 30000, 5}},
     GFX_FRAME_PIXELS},
    {"spans_40000_columns", {{-20000, 10, 2}, {20000, 10, 2}, {0, 100, 2}}, 80 * GFX_WIDTH},
    {"spans_60000_rows", {{100, -30000, 1}, {500, 30000, 4}, {300, 30000, 3}}, 100 * GFX_HEIGHT},
    {"shallow_edge_across_the_frame",
     {{-32000, -30000, 3}, {32000, 300, 3.5}, {-32000, 30000, 4}},
     100000},
    {"sliver_crossing_the_frame", {{-20000, 100, 6}, {20000, 140, 2}, {-20000, 110, 6}}, 2000},
    {"tip_inside_the_frame", {{320, 180, 2}, {32000, -20000, 8}, {32000, 25000, 8}}, 40000},
    {"corners_at_the_range_limit",
     {{0, -32766, 1}, {32766, 32766, 1}, {-32766, 32766, 1}},
     GFX_FRAME_PIXELS},
    {"frame_wholly_outside", {{-32767, -1000, 1}, {32767, -1000, 1}, {0, -20, 1}}, 0},
};

std::string big_case_name(const testing::TestParamInfo<std::tuple<BigCase, variant>>& info) {
    static const char* const names[] = {"flat", "gouraud", "textured"};
    return std::string(std::get<0>(info.param).name) + "_" +
           names[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Triangles, BigTriangle,
                         testing::Combine(testing::ValuesIn(kBigCases),
                                          testing::Values(variant::flat, variant::gouraud,
                                                          variant::textured)),
                         big_case_name);

// Random corners anywhere in the range: a gap between two pieces, or a piece drawn on the wrong
// side of an edge, shows as a pixel well inside left undrawn or one well outside drawn.
TEST(BigTriangle, RandomCornersCoverTheirPixels) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> coordinate(-32767, 32767);
    Texture tex;
    int drawn_any = 0;
    for (int n = 0; n < 90; n++) {
        Corner c[3];
        int extent = 0;
        do {
            for (Corner& k : c) k = {coordinate(rng), coordinate(rng), 1.0 + (n % 7)};
            extent = std::max({std::abs(c[0].col - c[1].col), std::abs(c[1].col - c[2].col),
                               std::abs(c[0].col - c[2].col), std::abs(c[0].row - c[1].row),
                               std::abs(c[1].row - c[2].row), std::abs(c[0].row - c[2].row)});
        } while (extent <= 32767);
        RenderTarget t;
        draw_front(static_cast<variant>(n % 3), t, &tex.image, c);
        ASSERT_EQ(coverage_faults(t, c), "")
            << "triangle " << n << ": (" << c[0].col << "," << c[0].row << ") (" << c[1].col << ","
            << c[1].row << ") (" << c[2].col << "," << c[2].row << ")";
        ASSERT_TRUE(t.guards_intact());
        drawn_any += !t.drawn().empty();
    }
    EXPECT_GT(drawn_any, 20);
}

// A square wall just in front of the viewer, through each mesh renderer: its two triangles
// project to corners 30,000 pixels out, and together they fill the frame.
TEST(BigTriangle, WallCloseToTheViewerFillsTheFrame) {
    Texture tex;
    mat4 model;
    mat4_identity(&model);
    const mat3 normal{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const gfx3d_face faces[2] = {{0, 2, 1}, {0, 3, 2}};
    for (variant which : {variant::flat, variant::gouraud, variant::textured}) {
        // The flat projection has half the Gouraud one's focal length.
        const double z = which == variant::flat ? 0.006 : 0.012;
        gfx3d_vertex vertices[4] = {{{-1, -1, z}, {0, 0, -1}, 0, 0},
                                    {{1, -1, z}, {0, 0, -1}, 31, 0},
                                    {{1, 1, z}, {0, 0, -1}, 31, 31},
                                    {{-1, 1, z}, {0, 0, -1}, 0, 31}};
        gfx3d_tvertex scratch[4];
        const gfx3d_mesh wall{4, vertices, scratch, 2, const_cast<gfx3d_face*>(faces), tex.image};
        RenderTarget t;
        if (which == variant::flat)
            gfx3d_flat_mesh(t.dest(), t.depth(), wall, &model, 0x808080FF);
        else if (which == variant::gouraud)
            gfx3d_gouraud_mesh(t.dest(), t.depth(), wall, &model, &normal, {0, 0, -1}, 0x808080FF);
        else
            gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), wall, &model, &normal, {0, 0, -1});
        EXPECT_EQ(static_cast<int>(t.drawn().size()), GFX_FRAME_PIXELS) << static_cast<int>(which);
        EXPECT_TRUE(t.guards_intact());
        if (which == variant::textured) {
            EXPECT_TRUE(gfx_save_png("gfx3d_wall_close_to_viewer.png", t.dest()));
        }
    }
}

// Two big triangles that meet along a long shallow edge across the frame, in two colours, for a
// look at the seam (written as a PNG): each covers its own side up to the edge.
TEST(BigTriangle, TwoBigTrianglesMeetAlongTheirSharedEdge) {
    // The edge runs from (-30000, -300) to (30000, 660): about 62 columns per row.
    const Corner upper[3] = {{-30000, -300, 2}, {0, -20000, 3}, {30000, 660, 4}};
    const Corner lower[3] = {{-30000, -300, 2}, {30000, 660, 4}, {0, 25000, 5}};
    RenderTarget a, b;
    draw_front(variant::flat, a, nullptr, upper);
    draw_front(variant::flat, b, nullptr, lower);
    EXPECT_EQ(coverage_faults(a, upper), "");
    EXPECT_EQ(coverage_faults(b, lower), "");
    // Upper alone orange, lower alone blue, both white.
    RenderTarget seam;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        const bool in_a = a.dest()[i] != kFrameFill, in_b = b.dest()[i] != kFrameFill;
        if (in_a || in_b)
            seam.dest()[i] = in_a && in_b ? 0xFFFFFF00 : in_a ? 0xF08020FF : 0x3060C0FF;
    }
    EXPECT_EQ(static_cast<int>(seam.drawn().size()), GFX_FRAME_PIXELS) << "a gap along the seam";
    EXPECT_TRUE(gfx_save_png("gfx3d_big_triangle_seam.png", seam.dest()));
}

}  // namespace
