// Mesh reading from assimp scenes, model loading, and bad model and picture files.
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "support/gfx3d_target.h"
#include "support/temp_dir.h"

namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

// A scene with one mesh of three vertices and one triangle; parts can be left out.
struct FakeScene {
    aiScene scene;
    aiMesh* mesh = new aiMesh;
    FakeScene(bool normals, bool texels) {
        mesh->mNumVertices = 3;
        mesh->mVertices = new aiVector3D[3]{{1, 2, 3}, {-4, 5, -6}, {0.5f, 0, 0}};
        if (normals) mesh->mNormals = new aiVector3D[3]{{0, 0, 1}, {0, 1, -1}, {1, 0, 0}};
        if (texels) {
            mesh->mTextureCoords[0] = new aiVector3D[3]{{0, 0, 0}, {1, 1, 0}, {0.5f, 0.25f, 0}};
            mesh->mNumUVComponents[0] = 2;
        }
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = 3;
        mesh->mFaces[0].mIndices = new unsigned[3]{2, 0, 1};
        scene.mNumMeshes = 1;
        scene.mMeshes = new aiMesh* [1] { mesh };
    }
    void set_texel(float s, float t) { mesh->mTextureCoords[0][0] = {s, t, 0}; }
};

gfx3d_mesh with_texture(int width, int height) {
    gfx3d_mesh m{};
    m.texture = {nullptr, width, height};
    return m;
}

TEST(ReadMesh, CopiesPositionsAndNormalsWithZNegated) {
    FakeScene fake(true, true);
    gfx3d_mesh m = with_texture(64, 32);
    gfx3d_read_mesh(&fake.scene, 0, &m);
    ASSERT_EQ(m.vertex_count, 3u);
    ASSERT_EQ(m.face_count, 1u);
    EXPECT_EQ(m.vertices[1].position.x, -4.0);
    EXPECT_EQ(m.vertices[1].position.y, 5.0);
    EXPECT_EQ(m.vertices[1].position.z, 6.0);
    EXPECT_EQ(m.vertices[1].normal.y, 1.0);
    EXPECT_EQ(m.vertices[1].normal.z, 1.0);
    EXPECT_EQ(m.vertices[0].normal.z, -1.0);
    EXPECT_EQ(m.vertices[2].position.x, 0.5);
    EXPECT_EQ(m.faces[0].a, 2u);
    EXPECT_EQ(m.faces[0].b, 0u);
    EXPECT_EQ(m.faces[0].c, 1u);
    // s = 1 reaches one past the last column, t = 0 one past the last row.
    EXPECT_EQ(m.vertices[1].u, 64);
    EXPECT_EQ(m.vertices[1].v, 0);
    EXPECT_EQ(m.vertices[0].v, 32);
    EXPECT_EQ(m.vertices[2].u, 32);
    EXPECT_EQ(m.vertices[2].v, 24);
    EXPECT_NE(m.transformed_vertices, nullptr);
    release_mesh(&m);
}

struct TexelCase {
    const char* name;
    float s, t;
    int width, height;
    int32_t u, v;
};

class TexelCoordinates : public testing::TestWithParam<TexelCase> {};

TEST_P(TexelCoordinates, ScaleInSinglePrecisionAndTruncate) {
    const TexelCase& c = GetParam();
    FakeScene fake(true, true);
    fake.set_texel(c.s, c.t);
    gfx3d_mesh m = with_texture(c.width, c.height);
    gfx3d_read_mesh(&fake.scene, 0, &m);
    EXPECT_EQ(m.vertices[0].u, c.u);
    EXPECT_EQ(m.vertices[0].v, c.v);
    release_mesh(&m);
}

INSTANTIATE_TEST_SUITE_P(
    Texels, TexelCoordinates,
    testing::Values(TexelCase{"one_past_the_corner", 1.0f, 0.0f, 64, 32, 64, 32},
                    TexelCase{"top_left", 0.0f, 1.0f, 64, 32, 0, 0},
                    TexelCase{"not_wrapped", -0.25f, 1.5f, 64, 32, -16, -16},
                    TexelCase{"small_negative_truncates_to_0", -0.001f, 1.001f, 64, 32, 0, 0},
                    TexelCase{"single_precision", 0.3f, 0.7f, 1000, 1000, 300, 300},
                    TexelCase{"nan", kNaNf, kNaNf, 64, 32, INT_MIN, INT_MIN},
                    TexelCase{"beyond_int32", 1e10f, -1e10f, 64, 32, INT_MIN, INT_MIN},
                    TexelCase{"no_texture", 0.75f, 0.25f, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMesh, MissingNormalsAndTexelsGiveZeros) {
    FakeScene fake(false, false);
    gfx3d_mesh m = with_texture(64, 32);
    gfx3d_read_mesh(&fake.scene, 0, &m);
    ASSERT_EQ(m.vertex_count, 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(m.vertices[i].normal.x, 0.0);
        EXPECT_EQ(m.vertices[i].normal.y, 0.0);
        EXPECT_EQ(m.vertices[i].normal.z, 0.0);
        EXPECT_EQ(m.vertices[i].u, 0);
        EXPECT_EQ(m.vertices[i].v, 0);
    }
    // Zero normals light to NaN, which draws dark: pixels appear, all black.
    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0, -1, 4});
    const mat3 normal{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    RenderTarget t;
    m.faces[0] = {0, 2, 1};
    gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
    gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
    m.faces[0] = {0, 1, 2};
    gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
    ASSERT_FALSE(t.drawn().empty());
    for (int i : t.drawn()) EXPECT_EQ(t.px[RenderTarget::kGuard + i], 0u);
    release_mesh(&m);
}

TEST(ReadMesh, IndexOutsideTheSceneLeavesTheRecordAlone) {
    FakeScene fake(true, true);
    gfx3d_vertex sentinel;
    const gfx3d_mesh before{7, &sentinel, nullptr, 9, nullptr, {nullptr, 3, 4}};
    for (int index : {1, 2, -1, INT_MIN}) {
        gfx3d_mesh m = before;
        gfx3d_read_mesh(&fake.scene, index, &m);
        EXPECT_EQ(m.vertex_count, 7u);
        EXPECT_EQ(m.vertices, &sentinel);
        EXPECT_EQ(m.face_count, 9u);
    }
}

TEST(ReadMesh, PointsAndLinesAreNotTriangles) {
    FakeScene fake(true, true);
    aiMesh* mesh = fake.mesh;
    delete[] mesh->mFaces;
    mesh->mNumFaces = 3;
    mesh->mFaces = new aiFace[3];
    const unsigned counts[3] = {1, 3, 2};
    for (int j = 0; j < 3; j++) {
        mesh->mFaces[j].mNumIndices = counts[j];
        mesh->mFaces[j].mIndices = new unsigned[counts[j]];
        for (unsigned k = 0; k < counts[j]; k++) mesh->mFaces[j].mIndices[k] = 2 - k;
    }
    gfx3d_mesh m{};
    gfx3d_read_mesh(&fake.scene, 0, &m);
    ASSERT_EQ(m.face_count, 1u);
    EXPECT_EQ(m.faces[0].a, 2u);
    EXPECT_EQ(m.faces[0].c, 0u);
    release_mesh(&m);
}

// ---- Files through the real importer ---------------------------------------------------------

const char* const kTriangleObj =
    "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0 0.5 0\n"
    "vt 0 0\nvt 1 0\nvt 0.5 1\n"
    "vn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1\n";

std::string png_bytes(int width, int height) {
    std::vector<uint8_t> rgba(4 * width * height, 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, rgba.data(), 4 * width);
    return out;
}

TEST(LoadModel, ReadsTheFirstMeshWithItsTexture) {
    TempDir dir;
    gfx3d_mesh m{};
    gfx3d_load_model(dir.write("tri.obj", kTriangleObj).c_str(),
                     dir.write("tex.png", png_bytes(4, 2)).c_str(), &m);
    ASSERT_EQ(m.vertex_count, 3u);
    ASSERT_EQ(m.face_count, 1u);
    ASSERT_NE(m.texture.data, nullptr);
    EXPECT_EQ(m.texture.width, 4);
    std::multiset<std::pair<int, int>> texels;
    for (uint32_t i = 0; i < 3; i++) texels.insert({m.vertices[i].u, m.vertices[i].v});
    EXPECT_EQ(texels, (std::multiset<std::pair<int, int>>{{0, 2}, {4, 2}, {2, 0}}));
    // The file's own winding: (-0.5,-0.5), (0.5,-0.5), (0,0.5) runs counter-clockwise seen
    // from the viewer, so the face is culled; the demo's flags would flip it.
    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0, -1, 3});
    RenderTarget t;
    gfx3d_flat_mesh(t.dest(), t.depth(), m, &model, 0xFFFFFFFF);
    EXPECT_TRUE(t.drawn().empty());
    release_mesh(&m);
}

TEST(LoadModel, NullTexturePathKeepsTheTexture) {
    TempDir dir;
    uint8_t texel[4] = {};
    gfx3d_mesh m{};
    m.texture = {texel, 10, 20};
    gfx3d_load_model(dir.write("tri.obj", kTriangleObj).c_str(), nullptr, &m);
    EXPECT_EQ(m.texture.data, texel);
    EXPECT_EQ(m.texture.width, 10);
    int max_u = 0;
    for (uint32_t i = 0; i < m.vertex_count; i++) max_u = std::max(max_u, m.vertices[i].u);
    EXPECT_EQ(max_u, 10);
    m.texture = {};
    release_mesh(&m);
}

// A bad model or picture: at most the one import failure line, and drawing stays in bounds.
// Stands for a null model path, as opposed to the name of a file that does not exist.
const char kNullPath[] = "(null)";

struct BadFileCase {
    const char* name;
    const char* obj;                 // null: no model file; kNullPath: a null path
    std::optional<std::string> png;  // nullopt: no picture file
    bool import_fails;
    bool loads_texture;
    uint32_t faces;  // triangles read
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

class BadFiles : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFiles, PrintAtMostTheImportLineAndDrawInBounds) {
    const BadFileCase& c = GetParam();
    TempDir dir;
    const std::string obj = c.obj ? dir.write("m.obj", c.obj) : dir.file("missing.obj");
    const std::string png = c.png ? dir.write("t.png", *c.png) : dir.file("missing.png");
    gfx3d_mesh m{};
    testing::internal::CaptureStdout();
    gfx3d_load_model(c.obj == kNullPath ? nullptr : obj.c_str(), png.c_str(), &m);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.import_fails) {
        EXPECT_EQ(out.rfind("obj import failed: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
        EXPECT_EQ(m.vertex_count, 0u);
        EXPECT_EQ(m.face_count, 0u);
    } else {
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(m.texture.data != nullptr, c.loads_texture);
    EXPECT_EQ(m.face_count, c.faces);

    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0.1, -0.8, 2});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    RenderTarget t;
    for (int turn = 0; turn < 2; turn++) {
        mat4_rotate_y(&model, 3.0);  // both windings
        gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 1, 1}, 0xFFFFFFFF);
        gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 1, 1});
        gfx3d_flat_mesh(t.dest(), t.depth(), m, &model, 0xFFFFFFFF);
    }
    EXPECT_TRUE(t.guards_intact());
    release_mesh(&m);
}

const std::string kPng = png_bytes(4, 4);

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadFiles,
    testing::Values(
        BadFileCase{"good", kTriangleObj, kPng, false, true, 1},
        BadFileCase{"missing_model", nullptr, kPng, true, true, 0},
        BadFileCase{"null_model_path", kNullPath, kPng, true, true, 0},
        BadFileCase{"empty_model", "", kPng, true, true, 0},
        BadFileCase{"garbage_model", "\x01\x02\xff\xfe garbage \x7f\n###\n", kPng, false, true, 0},
        BadFileCase{"truncated_model", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2", kPng, false, true, 0},
        BadFileCase{"face_past_the_vertices", "v 0 0 0\nv 1 0 0\nf 1 2 9\n", kPng, true, true, 0},
        BadFileCase{"no_normals_no_texels", "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 3 2\nf 1 2 3\n",
                    kPng, false, true, 2},
        BadFileCase{"nan_coordinates", "v nan nan nan\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 3 2\n", kPng,
                    false, true, 2},
        BadFileCase{"huge_coordinates",
                    "v -1e38 -1e38 0\nv 1e38 -1e38 1e38\nv 0 3e38 0\nf 1 2 3\nf 1 3 2\n", kPng,
                    false, true, 2},
        BadFileCase{"missing_picture", kTriangleObj, std::nullopt, false, false, 1},
        BadFileCase{"empty_picture", kTriangleObj, "", false, false, 1},
        BadFileCase{"one_byte_picture", kTriangleObj, " ", false, false, 1},
        BadFileCase{"truncated_picture", kTriangleObj, kPng.substr(0, 40), false, false, 1},
        BadFileCase{"garbage_picture", kTriangleObj, "\x89PNG garbage garbage garbage", false,
                    false, 1},
        // A TGA header declaring 20000 x 20000 pixels, and three bytes of them.
        BadFileCase{"picture_over_the_size_limit", kTriangleObj,
                    std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x20\x4E\x20\x4E\x18\x20"
                                "abc",
                                21),
                    false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- Empty records, freeing, and the every-mesh loader ----------------------------------------

void draw_with_every_renderer(RenderTarget& t, const gfx3d_mesh& m) {
    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0, 0, 3});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 1, 1}, 0xFFFFFFFF);
    gfx3d_gouraud_tex_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 1, 1});
    gfx3d_flat_mesh(t.dest(), t.depth(), m, &model, 0xFFFFFFFF);
    gfx3d_point_mesh(t.dest(), t.depth(), m, &model, 0xFFFFFFFF);
}

TEST(MeshRecord, DeclaredWithoutInitialiserIsEmptyAndAFailedLoadKeepsItSo) {
    // Storage full of garbage first, as a local variable's may be.
    alignas(gfx3d_mesh) unsigned char storage[sizeof(gfx3d_mesh)];
    std::memset(storage, 0xA5, sizeof storage);
    gfx3d_mesh* m = new (storage) gfx3d_mesh;
    EXPECT_EQ(m->vertex_count, 0u);
    EXPECT_EQ(m->vertices, nullptr);
    EXPECT_EQ(m->transformed_vertices, nullptr);
    EXPECT_EQ(m->face_count, 0u);
    EXPECT_EQ(m->faces, nullptr);
    EXPECT_EQ(m->texture.data, nullptr);
    EXPECT_EQ(m->texture.width, 0);
    EXPECT_EQ(m->texture.height, 0);

    testing::internal::CaptureStdout();
    gfx3d_load_model("missing.obj", nullptr, m);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("obj import failed: ", 0), 0u);
    EXPECT_EQ(m->vertices, nullptr);
    EXPECT_EQ(m->faces, nullptr);
    RenderTarget t;
    draw_with_every_renderer(t, *m);
    EXPECT_TRUE(t.drawn().empty());
    EXPECT_TRUE(t.guards_intact());
}

TEST(FreeMesh, ReleasesTheArraysKeepsTheTextureAndMayBeRepeated) {
    TempDir dir;
    gfx3d_mesh m;
    gfx3d_load_model(dir.write("tri.obj", kTriangleObj).c_str(),
                     dir.write("tex.png", png_bytes(4, 2)).c_str(), &m);
    ASSERT_EQ(m.face_count, 1u);
    const gfx_image texture = m.texture;
    ASSERT_NE(texture.data, nullptr);
    gfx3d_free_mesh(&m);
    EXPECT_EQ(m.vertex_count, 0u);
    EXPECT_EQ(m.vertices, nullptr);
    EXPECT_EQ(m.transformed_vertices, nullptr);
    EXPECT_EQ(m.face_count, 0u);
    EXPECT_EQ(m.faces, nullptr);
    EXPECT_EQ(m.texture.data, texture.data);
    EXPECT_EQ(m.texture.width, 4);
    gfx3d_free_mesh(&m);  // twice: harmless (the sanitizers would report a double free)
    gfx3d_free_mesh(nullptr);
    RenderTarget t;
    draw_with_every_renderer(t, m);
    EXPECT_TRUE(t.drawn().empty());
    gfx_free_image(&m.texture);
    EXPECT_EQ(m.texture.data, nullptr);
}

// Two unit cubes in the usual convention: faces counter-clockwise seen from outside. "near" is
// centred on the origin, "far" two units along +x.
std::string two_cubes_obj() {
    std::string obj;
    for (int cube = 0; cube < 2; cube++) {
        obj += cube == 0 ? "o near\n" : "o far\n";
        for (int i = 0; i < 8; i++) {
            const double x = (i & 1 ? 0.5 : -0.5) + 2.0 * cube;
            obj += "v " + std::to_string(x) + (i & 2 ? " 0.5" : " -0.5") +
                   (i & 4 ? " 0.5\n" : " -0.5\n");
        }
        // Corners as 1 + bit0 (x) + 2 bit1 (y) + 4 bit2 (z), each face counter-clockwise from
        // outside, split into two triangles.
        const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                 {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
        for (const auto& f : faces) {
            const int o = 8 * cube;
            obj += "f " + std::to_string(f[0] + o) + " " + std::to_string(f[1] + o) + " " +
                   std::to_string(f[2] + o) + "\n";
            obj += "f " + std::to_string(f[0] + o) + " " + std::to_string(f[2] + o) + " " +
                   std::to_string(f[3] + o) + "\n";
        }
    }
    return obj;
}

// Depth at the optical centre after drawing `m` Gouraud-shaded 4 units ahead of the viewer.
double centre_depth(const gfx3d_mesh& m) {
    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0, 0, 4});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    RenderTarget t;
    gfx3d_gouraud_mesh(t.dest(), t.depth(), m, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
    EXPECT_TRUE(t.guards_intact());
    return t.depth_at(320, 140);
}

TEST(LoadMeshes, ReadsEveryMeshRightSideOut) {
    TempDir dir;
    const std::string path = dir.write("cubes.obj", two_cubes_obj());
    gfx3d_mesh meshes[3];
    testing::internal::CaptureStdout();
    ASSERT_EQ(gfx3d_load_meshes(path.c_str(), meshes, 3), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(meshes[i].face_count, 12u) << i;
        ASSERT_GT(meshes[i].vertex_count, 0u) << i;
        EXPECT_EQ(meshes[i].vertices[0].position.x < 1.0, i == 0) << i;  // file order
    }
    EXPECT_EQ(meshes[2].vertices, nullptr);  // beyond the file's meshes: untouched
    // The near face (view depth 3.5, Gouraud depth 7) covers the centre; drawn inside out, the
    // far face (4.5, depth 9) would, as it does through gfx3d_load_model's file winding.
    EXPECT_NEAR(centre_depth(meshes[0]), 7.0, 1e-9);
    gfx3d_mesh file_winding;
    gfx3d_load_model(path.c_str(), nullptr, &file_winding);
    EXPECT_NEAR(centre_depth(file_winding), 9.0, 1e-9);
    gfx3d_free_mesh(&file_winding);
    for (gfx3d_mesh& m : meshes) gfx3d_free_mesh(&m);
}

TEST(LoadMeshes, StopsAtTheRecordsGiven) {
    TempDir dir;
    gfx3d_mesh meshes[2];
    EXPECT_EQ(gfx3d_load_meshes(dir.write("cubes.obj", two_cubes_obj()).c_str(), meshes, 1), 1);
    EXPECT_EQ(meshes[0].face_count, 12u);
    EXPECT_EQ(meshes[1].vertices, nullptr);
    gfx3d_free_mesh(&meshes[0]);
}

struct LoadMeshesFailure {
    const char* name;
    bool path;
    bool existing_file;
    bool records;
    int max_meshes;
    bool prints_import_failure;
};

class LoadMeshesFails : public testing::TestWithParam<LoadMeshesFailure> {};

TEST_P(LoadMeshesFails, ReturnsZeroAndLeavesTheRecordsAlone) {
    const LoadMeshesFailure& c = GetParam();
    TempDir dir;
    const std::string path =
        c.existing_file ? dir.write("cubes.obj", two_cubes_obj()) : dir.file("missing.obj");
    gfx3d_vertex sentinel;
    gfx3d_mesh meshes[2];
    meshes[0].vertices = &sentinel;
    testing::internal::CaptureStdout();
    EXPECT_EQ(gfx3d_load_meshes(c.path ? path.c_str() : nullptr, c.records ? meshes : nullptr,
                                c.max_meshes),
              0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.prints_import_failure) {
        EXPECT_EQ(out.rfind("obj import failed: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    } else {
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(meshes[0].vertices, &sentinel);
    EXPECT_EQ(meshes[0].face_count, 0u);
    EXPECT_EQ(meshes[1].vertices, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LoadMeshesFails,
    testing::Values(LoadMeshesFailure{"missing_file", true, false, true, 2, true},
                    LoadMeshesFailure{"no_path", false, true, true, 2, false},
                    LoadMeshesFailure{"no_records", true, true, false, 2, false},
                    LoadMeshesFailure{"zero_records", true, true, true, 0, false},
                    LoadMeshesFailure{"negative_count", true, true, true, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- A texture given after loading ----------------------------------------------------------

namespace {

// A quad with texel coordinates across and beyond 0..1, one far outside the int32 range.
const char* const kTexturedQuadObj =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nv 0 0 0.5\n"
    "vt 0 0\nvt 1 0\nvt 0.3333 0.7071\nvt -0.25 1.5\nvt 1e30 -1e30\n"
    "vn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\nf 4/4/1 3/3/1 5/5/1\n";

struct LaterTextureCase {
    const char* name;
    int width, height;  // the texture
    bool through_load_meshes;
    int first_width, first_height;  // a texture loaded with the mesh first; 0: none
};

void PrintTo(const LaterTextureCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureAfterLoading : public testing::TestWithParam<LaterTextureCase> {};

// Loaded with the texture, or loaded (without one, or with another) and then given it: the
// same vertices bit for bit, and the same textured frame.
TEST_P(TextureAfterLoading, EqualsLoadingWithTheTexture) {
    const LaterTextureCase& c = GetParam();
    TempDir dir;
    const std::string obj = dir.write("quad.obj", kTexturedQuadObj);
    const std::string png = dir.write("tex.png", png_bytes(c.width, c.height));
    auto load = [&](gfx3d_mesh* m, const char* texture_path) {
        if (!c.through_load_meshes) return gfx3d_load_model(obj.c_str(), texture_path, m);
        if (texture_path) gfx_loadimage(texture_path, &m->texture);
        ASSERT_EQ(gfx3d_load_meshes(obj.c_str(), m, 1), 1);
    };
    gfx3d_mesh first{};
    load(&first, png.c_str());
    ASSERT_GE(first.vertex_count, 5u);
    ASSERT_EQ(first.texture.width, c.width);

    gfx3d_mesh later{};
    std::string first_png;
    if (c.first_width > 0)
        first_png = dir.write("first.png", png_bytes(c.first_width, c.first_height));
    load(&later, c.first_width > 0 ? first_png.c_str() : nullptr);
    ASSERT_EQ(later.vertex_count, first.vertex_count);
    gfx_image first_texture = later.texture;
    gfx_image texture{};
    gfx_loadimage(png.c_str(), &texture);
    ASSERT_NE(texture.data, nullptr);
    gfx3d_set_texture(&later, &texture);
    EXPECT_EQ(later.texture.data, texture.data);
    EXPECT_EQ(later.texture.width, c.width);
    EXPECT_EQ(later.texture.height, c.height);
    EXPECT_EQ(
        std::memcmp(first.vertices, later.vertices, first.vertex_count * sizeof(gfx3d_vertex)), 0);
    std::set<int32_t> us;
    for (uint32_t i = 0; i < first.vertex_count; i++) us.insert(first.vertices[i].u);
    EXPECT_EQ(us.count(c.width), 1u);    // s = 1
    EXPECT_EQ(us.count(INT32_MIN), 1u);  // s = 1e30
    if (c.width >= 4) {
        EXPECT_GE(us.size(), 4u) << "a texel coordinate not scaled";
    }

    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0, 0, 3});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    RenderTarget a, b;
    gfx3d_gouraud_tex_mesh(a.dest(), a.depth(), first, &model, &normal, {0, 0, 0});
    gfx3d_gouraud_tex_mesh(b.dest(), b.depth(), later, &model, &normal, {0, 0, 0});
    EXPECT_FALSE(a.drawn().empty());
    EXPECT_TRUE(a.same_frame(b));

    release_mesh(&first);
    gfx3d_free_mesh(&later);
    gfx_free_image(&texture);
    gfx_free_image(&first_texture);
}

const LaterTextureCase kLaterTextures[] = {
    {"model_4x2_none_first", 4, 2, false, 0, 0},
    {"model_37x19_none_first", 37, 19, false, 0, 0},
    {"model_64x32_after_another", 64, 32, false, 5, 3},
    {"meshes_1x1_none_first", 1, 1, true, 0, 0},
    {"meshes_33x7_after_another", 33, 7, true, 128, 64},
};

INSTANTIATE_TEST_SUITE_P(Textures, TextureAfterLoading, testing::ValuesIn(kLaterTextures),
                         [](const auto& info) { return std::string(info.param.name); });

// No texture: every texel coordinate scales to 0, as loading without one leaves them.
TEST(SetTexture, NullTakesTheTextureAwayAndZeroesTheTexelCoordinates) {
    TempDir dir;
    gfx3d_mesh m{};
    gfx3d_load_model(dir.write("quad.obj", kTexturedQuadObj).c_str(),
                     dir.write("tex.png", png_bytes(8, 8)).c_str(), &m);
    ASSERT_GE(m.vertex_count, 5u);
    gfx_image texture = m.texture;
    gfx3d_set_texture(&m, nullptr);
    EXPECT_EQ(m.texture.data, nullptr);
    EXPECT_EQ(m.texture.width, 0);
    for (uint32_t i = 0; i < m.vertex_count; i++) {
        EXPECT_EQ(m.vertices[i].u, 0);
        EXPECT_EQ(m.vertices[i].v, 0);
    }
    gfx3d_free_mesh(&m);
    gfx_free_image(&texture);
}

// A mesh read without texel coordinates keeps its u and v; an empty record takes the texture.
TEST(SetTexture, AMeshWithoutTexelCoordinatesKeepsItsOwn) {
    TempDir dir;
    gfx3d_mesh m{};
    gfx3d_load_model(dir.write("tri.obj", "v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3\n").c_str(), nullptr,
                     &m);
    ASSERT_EQ(m.vertex_count, 3u);
    EXPECT_EQ(m.texcoords, nullptr);
    m.vertices[1].u = 7;
    uint8_t texel[4] = {};
    const gfx_image texture{texel, 1, 1};
    gfx3d_set_texture(&m, &texture);
    EXPECT_EQ(m.vertices[1].u, 7);
    EXPECT_EQ(m.texture.data, texel);
    gfx3d_free_mesh(&m);

    gfx3d_mesh empty{};
    gfx3d_set_texture(&empty, &texture);
    EXPECT_EQ(empty.texture.width, 1);
    EXPECT_EQ(empty.vertices, nullptr);
    gfx3d_set_texture(nullptr, &texture);  // ignored
}

}  // namespace
