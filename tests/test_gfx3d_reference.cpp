// The engine's rasterizers against the plain reference renderer, bit for bit: random triangles
// of every kind, random meshes, and the bench meshes at several angles (also written as PNGs).
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "gfx3d_transform_lanes.h"
#include "support/gfx3d_target.h"
#include "support/reference_raster.h"

namespace {

bool same_bits(const RenderTarget& a, const RenderTarget& b) {
    // The depths are compared as bytes, which separates 0.0 from -0.0 and would let identical NaN
    // bits match, unlike ==. The length comes from a, so both buffers must have the same size.
    return a.px == b.px && std::memcmp(a.z.data(), b.z.data(), a.z.size() * sizeof(double)) == 0;
}

struct Random {
    // Each Random starts from the same seed, so a test's sequence does not depend on which tests
    // ran before it.
    std::mt19937 rng{777};
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    // Both ends are included, so the top index of an array has to be passed as size - 1.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    gfx3d_tvertex corner() {
        static const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(), 0.0, 1e300, -5.0};
        const int kind = integer(0, 99);
        // Of 100 kinds, 70 stay within 2.5 units, or 450 pixels around the centre. Another 25
        // reach 60 units, or 10,800 pixels, which is far off the frame but within 16.16. The last
        // 5 reach 190 units, or 34,200 pixels, so some corners exceed the 16.16 range and their
        // triangles must be skipped.
        const double range = kind < 70 ? 2.5 : kind < 95 ? 60 : 190;
        // Goes below 0 and above 1 so that the light clamp is used at both ends. One corner in 50
        // then gets a value from odd instead.
        double light = real(-0.1, 1.6);
        if (integer(0, 49) == 0) light = odd[integer(0, 4)];
        // A braced list is evaluated left to right, so the random numbers go to the fields in a
        // fixed order.
        return {{real(-range, range), real(-range, range), real(0.1, 20)},
                light,
                integer(-20, 300),
                integer(-20, 300)};
    }
};

// One triangle through the engine's public function of a variant (0 Gouraud, 1 textured,
// 2 flat) and through the reference's walk.
void draw_both(int variant, RenderTarget& engine, RenderTarget& ref, const gfx_image* tex,
               const gfx3d_tvertex& a, const gfx3d_tvertex& b, const gfx3d_tvertex& c,
               uint32_t colour) {
    using namespace reference;
    // The template argument tells the reference walk what to carry along the edges: light, texels
    // or depth alone. Both sides get the same corners, and each writes to its own target.
    switch (variant) {
        case 0:
            gfx3d_gouraud_tri(engine.dest(), engine.depth(), a, b, c, colour);
            walk_triangle<attrs::light>(ref.dest(), ref.depth(), corner_of(a), corner_of(b),
                                        corner_of(c), {colour, nullptr});
            break;
        case 1:
            gfx3d_gouraud_tex_tri(engine.dest(), engine.depth(), tex, a, b, c);
            // The colour slot is 0 because the pixels come from the texture here.
            walk_triangle<attrs::texel>(ref.dest(), ref.depth(), corner_of(a), corner_of(b),
                                        corner_of(c), {0, tex});
            break;
        // Callers pass n % 3, so this branch receives 2. The flat draw uses bare positions, for
        // which corner_of also has to accept a vec3.
        default:
            gfx3d_flat_tri(engine.dest(), engine.depth(), a.projected, b.projected, c.projected,
                           colour);
            walk_triangle<attrs::depth>(ref.dest(), ref.depth(), corner_of(a.projected),
                                        corner_of(b.projected), corner_of(c.projected),
                                        {colour, nullptr});
    }
}

TEST(MatchesReference, RandomTriangles) {
    Random r;
    std::vector<uint8_t> texels(4 * 37 * 23);
    // The i / 5 term shifts the pattern, so it does not simply repeat every 256 bytes. A wrong row
    // or column then tends to give a different colour.
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 7 + i / 5);
    const gfx_image tex{texels.data(), 37, 23};
    RenderTarget engine, ref;
    for (int n = 0; n < 6000; n++) {
        const gfx3d_tvertex a = r.corner(), b = r.corner(), c = r.corner();
        // The cast comes before the multiplication, so the arithmetic is unsigned and the largest
        // draw gives 0xFFFFFFFF without overflow. The result is odd, hence not zero.
        const uint32_t colour = static_cast<uint32_t>(r.integer(0, INT32_MAX)) * 2 + 1;
        draw_both(n % 3, engine, ref, &tex, a, b, c, colour);
        // Comparing is costly, so it runs once per 500 triangles. The last one is n = 5999, and
        // 5999 % 500 = 499, so no triangle is left unchecked.
        if (n % 500 == 499) {
            ASSERT_TRUE(same_bits(engine, ref)) << "after triangle " << n;
            // Without clearing, the nearest surfaces would pile up and hide most later triangles.
            // The frames are kept, so pixels from earlier batches stay in the comparison.
            gfx3d_clear_zbuffer(engine.depth());
            gfx3d_clear_zbuffer(ref.depth());
        }
    }
    // Two blank targets would also be equal; this demands more than a fifth of the frame's 230,400
    // pixels.
    EXPECT_GT(engine.drawn().size(), 50000u);
}

// Corners anywhere within the 16.16 range, most of them too far apart for one walk: the pieces
// of the guard band are cut, ordered and walked exactly as the reference does.
TEST(MatchesReference, RandomBigTriangles) {
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> coordinate(-32766, 32766), texel(-500, 500);
    std::uniform_real_distribution<double> depth(0.5, 30), light(-0.2, 1.4);
    std::vector<uint8_t> texels(4 * 19 * 11);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 5 + i / 7);
    const gfx_image tex{texels.data(), 19, 11};
    RenderTarget engine, ref;
    for (int n = 0; n < 900; n++) {
        auto corner = [&] {
            // The compiler chooses the order in which a call's arguments are evaluated, so a
            // triangle number from a failure belongs to one compiler's sequence. Both renderers
            // still get the same corners.
            return at_pixel(coordinate(rng), coordinate(rng), depth(rng), light(rng), texel(rng),
                            texel(rng));
        };
        const gfx3d_tvertex a = corner(), b = corner(), c = corner();
        // n % 3 picks the variant and n % 2 the colour; together they go through all six pairings
        // every six triangles.
        draw_both(n % 3, engine, ref, &tex, a, b, c, n % 2 ? 0x9A7B5CFF : 0x13579BDF);
        if (n % 30 == 29) {
            ASSERT_TRUE(same_bits(engine, ref)) << "after triangle " << n;
            gfx3d_clear_zbuffer(engine.depth());
            gfx3d_clear_zbuffer(ref.depth());
        }
    }
    EXPECT_GT(engine.drawn().size(), 100000u);
}

// Same bits, except that any NaN matches any NaN: which operand's NaN an operation passes on
// depends on operand order, which the compiler may commute, and no NaN reaches a pixel.
bool same_value(double a, double b) {
    // memcmp rather than == so that a lost sign on zero shows up: 0.0 == -0.0 is true, but their
    // bits differ.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
bool same_vertices(const std::vector<gfx3d_tvertex>& a, const std::vector<gfx3d_tvertex>& b) {
    // Walks the length of a, so b must be at least as long. The fields are compared one by one
    // because a comparison of the whole struct could not accept differing NaNs.
    for (size_t i = 0; i < a.size(); i++)
        if (!same_value(a[i].projected.x, b[i].projected.x) ||
            !same_value(a[i].projected.y, b[i].projected.y) ||
            !same_value(a[i].projected.z, b[i].projected.z) ||
            !same_value(a[i].intensity, b[i].intensity) || a[i].u != b[i].u || a[i].v != b[i].v)
            return false;
    return true;
}

TEST(MatchesReference, TransformsOfOddVerticesAndMatrices) {
    // Odd counts (up to three vertices left over), zero normals, signed zeros, NaN, w other than 1.
    const double odd[] = {0.0,
                          -0.0,
                          1.0,
                          -2.7,
                          1e-310,
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    Random r;
    // About one value in four comes from odd, the others from a plain range, so most vertices mix
    // ordinary and extreme components.
    auto value = [&] { return r.integer(0, 3) == 0 ? odd[r.integer(0, 8)] : r.real(-3, 3); };
    for (int round = 0; round < 200; round++) {
        // Counts of 1 to 9 cover zero to two full groups of four together with each possible
        // remainder of 0 to 3 vertices.
        const uint32_t count = static_cast<uint32_t>(r.integer(1, 9));
        std::vector<gfx3d_vertex> vertices(count);
        for (auto& v : vertices)
            v = {{value(), value(), value()}, {value(), value(), value()}, r.integer(-9, 9), 3};
        std::vector<gfx3d_tvertex> engine_out(count), ref_out(count);
        gfx3d_mesh mesh{count, vertices.data(), engine_out.data(), 0, nullptr, {}};
        mat4 model;
        for (double& e : model.m) e = value();
        // The commas keep all four assignments under the if. Odd rounds fix the last four entries
        // at 0, 0, 0, 1; even rounds leave all sixteen random, so both forms of matrix are
        // compared.
        if (round % 2) model.m[12] = model.m[13] = model.m[14] = 0.0, model.m[15] = 1.0;
        mat3 normal;
        for (double& e : normal.m) e = value();
        const vec3 light{value(), value(), value()};
        // The mesh record is shared, and this pointer decides whose output a call fills. It has to
        // be switched before each change between reference and engine, or one would overwrite the
        // other's result.
        mesh.transformed_vertices = ref_out.data();
        reference::transform_gouraud(&mesh, &model, &normal, &light);
        mesh.transformed_vertices = engine_out.data();
        gfx3d_transform_vertices_gouraud(&mesh, &model, &normal, &light);
        ASSERT_TRUE(same_vertices(engine_out, ref_out)) << "round " << round;
        // Each width the processor runs, whichever the public function picked.
        engine_out.assign(count, {});
        // The output was reset just above, so a vertex this version fails to write cannot pass on
        // the value left by the public function. The size is unchanged, and the mesh still points
        // at the same storage.
        gfx3d_detail::transform_gouraud_x2(&mesh, &model, &normal, &light);
        ASSERT_TRUE(same_vertices(engine_out, ref_out)) << "two at a time, round " << round;
        // Asked first because the processor may not be able to run the four-wide version; in that
        // case this part of the round is left out.
        if (gfx3d_detail::transform_x4_available()) {
            engine_out.assign(count, {});
            gfx3d_detail::transform_gouraud_x4(&mesh, &model, &normal, &light);
            ASSERT_TRUE(same_vertices(engine_out, ref_out)) << "four at a time, round " << round;
        }
        // same_vertices also compares light and texel fields. If a flat transform leaves those
        // alone, both arrays still hold the Gouraud results, which the checks above found equal.
        mesh.transformed_vertices = ref_out.data();
        reference::transform_flat(&mesh, &model);
        mesh.transformed_vertices = engine_out.data();
        gfx3d_transform_vertices_flat(&mesh, &model);
        ASSERT_TRUE(same_vertices(engine_out, ref_out)) << "round " << round;
    }
}

// ---- Whole meshes -----------------------------------------------------------------------------

struct LoadedMesh {
    gfx3d_mesh mesh{};
    // Owned here, while mesh.texture only points at it. The destructor therefore clears that
    // record first, so that release_mesh is not handed memory belonging to the vector.
    std::vector<uint8_t> texels = std::vector<uint8_t>(4 * 64 * 64);
    explicit LoadedMesh(const std::string& file) {
        for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 13 + 5);
        mesh.texture = {texels.data(), 64, 64};
        // The extra meshes' directory: $BENCH_MESH_DIR, else the build's; none when both are empty.
        const char* from_env = std::getenv("BENCH_MESH_DIR");
        const std::string dir = from_env && *from_env ? from_env : BENCH_MESH_DIR;
        const std::string path = dir + "/" + file;
        // Returning here, or failing to import below, leaves the mesh with zero faces, which the
        // test takes as its sign to skip.
        if (dir.empty()) return;
        if (const aiScene* scene = aiImportFile(path.c_str(), 16810059)) {
            // The mesh has to be read before the scene is released, since the release frees
            // everything the scene holds.
            gfx3d_read_mesh(scene, 0, &mesh);
            aiReleaseImport(scene);
        }
    }
    ~LoadedMesh() {
        mesh.texture = {};
        release_mesh(&mesh);
    }
    // Bench meshes have no texel coordinates: spread some over the texture (and beyond it).
    void spread_texels() {
        for (uint32_t i = 0; i < mesh.vertex_count; i++) {
            // The cast truncates toward zero. x = 0.1 gives column 41, x = 0.36 gives 64, one past
            // the last column 63, and x = -0.4 gives -4, so both ends of the clamp can be reached.
            mesh.vertices[i].u = static_cast<int32_t>(mesh.vertices[i].position.x * 90 + 32);
            mesh.vertices[i].v = static_cast<int32_t>(mesh.vertices[i].position.y * 90 + 32);
        }
    }
};

mat4 turned(double scale, double angle, double depth) {
    mat4 m;
    mat4_identity(&m);
    mat4_scale(&m, scale);
    // The x turn is a third of the y turn: angle 2.1 turns by 0.7 about x. Each call updates m in
    // place, and matrix products do not commute, so changing the order changes the pose.
    mat4_rotate_x(&m, angle / 3);
    mat4_rotate_y(&m, angle);
    mat4_translate(&m, {0.1, -0.05, depth});
    return m;
}

// Meshes map each vertex to the screen once and class faces as inside, off or straddling the
// frame; a face with a vertex that has no screen position (non-finite, at the viewer, beyond
// the 16.16 range) must be dropped exactly where the triangle functions would skip it.
TEST(MatchesReference, RandomMeshesWithWildVertices) {
    Random r;
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 1e300, -4e4};
    std::vector<uint8_t> texels(4 * 16 * 16);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 11 + 3);
    RenderTarget engine, ref;
    for (int n = 0; n < 150; n++) {
        const uint32_t count = static_cast<uint32_t>(r.integer(3, 40));
        std::vector<gfx3d_vertex> vertices(count);
        for (auto& v : vertices) {
            // Mostly in view, some far enough out to straddle the frame's edge, a few wild.
            const double reach = r.integer(0, 4) == 0 ? 6.0 : 0.9;
            // At depth 2 a unit spans 90 pixels. A reach of 0.9 stays within 81 pixels of the
            // centre, while 6.0 goes out to 540, past the frame's half width of 320.
            v = {{r.real(-reach, reach), r.real(-reach, reach), r.real(-0.5, 0.5)},
                 {r.real(-1, 1), r.real(-1, 1), r.real(-1, 1)},
                 r.integer(-5, 20),
                 r.integer(-5, 20)};
            // About one vertex in 15 is wild, and only in x. Faces share vertices, so a single
            // wild one can drop several faces while their neighbours are still drawn.
            if (r.integer(0, 14) == 0) v.position.x = wild[r.integer(0, 3)];
        }
        std::vector<gfx3d_face> faces(static_cast<size_t>(r.integer(1, 60)));
        for (auto& f : faces)
            f = {static_cast<uint32_t>(r.integer(0, static_cast<int>(count) - 1)),
                 static_cast<uint32_t>(r.integer(0, static_cast<int>(count) - 1)),
                 static_cast<uint32_t>(r.integer(0, static_cast<int>(count) - 1))};
        // Both renderers use this one scratch array in turn, so the engine's draw must be finished
        // before the reference's begins.
        std::vector<gfx3d_tvertex> scratch(count);
        const gfx3d_mesh mesh{count,          vertices.data(),
                              scratch.data(), static_cast<uint32_t>(faces.size()),
                              faces.data(),   {texels.data(), 16, 16}};
        const mat4 model = turned(1.0, r.real(0, 6.3), 2.0);
        mat3 normal;
        // The inverse transpose keeps normals perpendicular to their surfaces; the model matrix
        // itself does so only for turns and uniform scales.
        mat4_to_inverse_transpose_mat3(&model, &normal);
        const vec3 light{0.0, 1.0, 1.0};
        switch (n % 3) {
            case 0:
                gfx3d_gouraud_mesh(engine.dest(), engine.depth(), mesh, &model, &normal, light,
                                   0x7E6100FF);
                reference::gouraud_mesh(ref.dest(), ref.depth(), mesh, &model, &normal, light,
                                        0x7E6100FF);
                break;
            case 1:
                gfx3d_gouraud_tex_mesh(engine.dest(), engine.depth(), mesh, &model, &normal, light);
                reference::gouraud_tex_mesh(ref.dest(), ref.depth(), mesh, &model, &normal, light);
                break;
            default:
                gfx3d_flat_mesh(engine.dest(), engine.depth(), mesh, &model, 0x11223344);
                reference::flat_mesh(ref.dest(), ref.depth(), mesh, &model, 0x11223344);
        }
        // Checked after every mesh, so a failure names the first one that differs.
        ASSERT_TRUE(same_bits(engine, ref)) << "mesh " << n;
        // Meshes pile up in groups of ten, so later ones are also tested against depths from
        // earlier ones.
        if (n % 10 == 9) {
            gfx3d_clear_zbuffer(engine.depth());
            gfx3d_clear_zbuffer(ref.depth());
        }
    }
    EXPECT_GT(engine.drawn().size(), 1000u);
}

class BenchMeshes : public testing::TestWithParam<const char*> {};

TEST_P(BenchMeshes, MatchReferenceAtSeveralAngles) {
    LoadedMesh m(GetParam());
    // A missing model is reported as skipped, not as passed or failed.
    if (m.mesh.face_count == 0) GTEST_SKIP() << "bench mesh not found";
    m.spread_texels();
    const vec3 light{0.0, 1.0, 1.0};
    for (double angle : {0.0, 0.7, 2.1, 4.0}) {
        const mat4 model = turned(1.3, angle, 2.0);
        mat3 normal;
        mat4_to_inverse_transpose_mat3(&model, &normal);
        // New targets per angle, so a mismatch belongs to the angle named in the message.
        RenderTarget engine, ref;
        gfx3d_gouraud_mesh(engine.dest(), engine.depth(), m.mesh, &model, &normal, light,
                           0x7E6100FF);
        reference::gouraud_mesh(ref.dest(), ref.depth(), m.mesh, &model, &normal, light,
                                0x7E6100FF);
        ASSERT_TRUE(same_bits(engine, ref)) << "gouraud at " << angle;
        ASSERT_GT(engine.drawn().size(), 5000u);
        // Exact comparison is fine here because angle takes its value from the same literal in the
        // list. The picture is saved before the later draws go over it.
        if (angle == 0.7) {
            std::string png = std::string("gfx3d_") + GetParam();
            png.replace(png.rfind('.'), std::string::npos, ".png");
            EXPECT_TRUE(gfx_save_png(png.c_str(), engine.dest()));
        }
        gfx3d_gouraud_tex_mesh(engine.dest(), engine.depth(), m.mesh, &model, &normal, light);
        reference::gouraud_tex_mesh(ref.dest(), ref.depth(), m.mesh, &model, &normal, light);
        ASSERT_TRUE(same_bits(engine, ref)) << "textured at " << angle;
        // Twice the scale and half a unit further away, drawn into the same buffers, so the flat
        // faces compete with the depths left by the earlier draws.
        const mat4 far = turned(2.6, angle, 2.5);
        gfx3d_flat_mesh(engine.dest(), engine.depth(), m.mesh, &far, 0x11223344);
        reference::flat_mesh(ref.dest(), ref.depth(), m.mesh, &far, 0x11223344);
        ASSERT_TRUE(same_bits(engine, ref)) << "flat at " << angle;
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, BenchMeshes,
                         testing::Values("bunny.obj", "dragon-48k.obj", "dragon-202k.obj"),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in a test name,
                             // so "dragon-48k.obj" is cut at the dot and loses its dash:
                             // "dragon48k". File names added to the list must stay distinct after
                             // this.
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
