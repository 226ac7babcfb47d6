// The generated assets as the demo meets them: models through assimp with the demo's flags and
// the engine's mesh reader, pictures and the font through stb_image, the music as a WAV file;
// and the generator itself, which must give the same bytes on every run.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include <marzipan/gfx3d.h>
#include <marzipan/matrix.h>

namespace {

// ASSET_DIR is a macro that must expand to a string literal. It is the folder in which the tests
// look for the finished assets.
const std::string kAssets = ASSET_DIR;
// Handed unchanged to aiImportFile. The checks on normals, three-index faces and winding judge the
// scene as it stands after these import steps, so another value changes what they measure.
constexpr unsigned kDemoImportFlags = 16810059;

std::string asset(const std::string& name) {
    return kAssets + "/" + name;
}

// Binary mode keeps the bytes as stored, with no newline translation on platforms that do it. A
// path that cannot be opened yields an empty string.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kAllFiles[] = {"quillon_cake.obj", "mowl_cake.obj", "purplehaj.obj",
                                 "crt.obj",          "crtscr.obj",    "crtscr2.obj",
                                 "sheep.obj",        "jarig_1.png",   "jarig_2.png",
                                 "coolepicfont.png", "marzipan.wav"};

TEST(AssetFiles, EveryFileIsMadeByTheBuild) {
    for (const char* name : kAllFiles) {
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(asset(name), ec), 0u) << name;
    }
}

TEST(AssetFiles, TwoGeneratorRunsGiveTheBuildsBytes) {
    // Each run writes to a directory of its own, so the second cannot pick up or overwrite the
    // output of the first.
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        std::string command = std::string(ASSETGEN_PATH) + " " + dir->path.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Both runs are compared with the build's copy and not just with each other, so a generator
    // that is repeatable but differs from the one the build ran also fails.
    for (const char* name : kAllFiles) {
        std::string built = read_bytes(asset(name));
        EXPECT_EQ(read_bytes(first.file(name)), built) << name;
        EXPECT_EQ(read_bytes(second.file(name)), built) << name;
    }
}

// ---- Models ----------------------------------------------------------------------------------

struct ModelCase {
    const char* file;
    unsigned meshes;
    const char* texture;  // picture the screen mesh is read with, or null
    double max_radius;    // no vertex farther from the origin; 0: no limit
    bool cake;            // base on y = 0, about 2.5 across and high
};

// GoogleTest finds this overload by argument type and uses it to print the parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.file;
}

// A row with a texture does double duty: its mesh must carry texture coordinates, and
// textured_models() picks it for the ScreenModel tests.
const ModelCase kModels[] = {
    {"quillon_cake.obj", 6, nullptr, 0, true},    {"mowl_cake.obj", 6, nullptr, 0, true},
    {"purplehaj.obj", 6, nullptr, 1.0, false},    {"crt.obj", 3, nullptr, 1.0, false},
    {"crtscr.obj", 1, "jarig_1.png", 1.0, false}, {"crtscr2.obj", 1, "jarig_2.png", 1.0, false},
    {"sheep.obj", 2, nullptr, 0, false},
};

class Model : public testing::TestWithParam<ModelCase> {
  protected:
    // Each test imports its model afresh. A fatal failure here makes GoogleTest skip the test body
    // but still run TearDown, which is why TearDown checks for null.
    void SetUp() override {
        scene = aiImportFile(asset(GetParam().file).c_str(), kDemoImportFlags);
        ASSERT_NE(scene, nullptr) << aiGetErrorString();
    }
    void TearDown() override {
        if (scene) aiReleaseImport(scene);
    }
    const aiScene* scene = nullptr;
};

TEST_P(Model, HasItsMeshesWithNormalsAndCleanTriangles) {
    const ModelCase& c = GetParam();
    ASSERT_EQ(scene->mNumMeshes, c.meshes);
    unsigned triangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        const aiMesh* mesh = scene->mMeshes[m];
        SCOPED_TRACE("mesh " + std::to_string(m));
        ASSERT_NE(mesh->mNormals, nullptr);
        // Holds in both directions: a screen must have texture coordinates, and any other model
        // must have none.
        EXPECT_EQ(mesh->mTextureCoords[0] != nullptr, c.texture != nullptr);
        EXPECT_GT(mesh->mNumFaces, 0u);
        triangles += mesh->mNumFaces;
        for (unsigned f = 0; f < mesh->mNumFaces; f++) {
            const aiFace& face = mesh->mFaces[f];
            ASSERT_EQ(face.mNumIndices, 3u);
            // For assimp vectors ^ is the cross product, whose length is twice the triangle's
            // area. Corners (0,0,0), (1,0,0), (2,0,0) lie on one line and give length 0, as do two
            // equal corners.
            aiVector3D a = mesh->mVertices[face.mIndices[0]], b = mesh->mVertices[face.mIndices[1]],
                       n = (b - a) ^ (mesh->mVertices[face.mIndices[2]] - a);
            ASSERT_GT(n.Length(), 0.0f) << "degenerate face " << f;
        }
        for (unsigned v = 0; v < mesh->mNumVertices; v++)
            ASSERT_NEAR(mesh->mNormals[v].Length(), 1.0f, 1e-3f) << "vertex " << v;
    }
    // The limits apply to the whole model, summed over its meshes.
    EXPECT_GE(triangles, 200u);
    EXPECT_LE(triangles, 20000u);
}

TEST_P(Model, FitsItsPlaceInTheScene) {
    const ModelCase& c = GetParam();
    float radius = 0, lowest = 1e9f, highest = -1e9f, widest = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; m++)
        for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; v++) {
            aiVector3D p = scene->mMeshes[m]->mVertices[v];
            radius = std::max(radius, p.Length());
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            // Distance from the vertical axis, ignoring height. Twice the largest one is the width
            // across used for the cakes below.
            widest = std::max(widest, std::hypot(p.x, p.z));
        }
    if (c.max_radius > 0) {
        EXPECT_LE(radius, c.max_radius);
    }
    if (c.cake) {
        EXPECT_FLOAT_EQ(lowest, 0.0f);
        // Accepts a width from 2.3 to 2.7; the height below may run from 2.1 to 2.7.
        EXPECT_NEAR(2 * widest, 2.5, 0.2);
        EXPECT_NEAR(highest, 2.4, 0.3);
    }
}

// A separate fixture type gives these tests their own parameter list. Run on all of Model's cases,
// they would build a string from a null texture name.
class ScreenModel : public Model {};

// The screens' texture coordinates stay on texel centres, so no fetch leaves the picture.
TEST_P(ScreenModel, TextureCoordinatesStayInsideThePicture) {
    const ModelCase& c = GetParam();
    int w = 0, h = 0, comp = 0;
    // Reads the size without decoding the pixels; the half-texel limits below are derived from it.
    ASSERT_TRUE(stbi_info(asset(c.texture).c_str(), &w, &h, &comp));
    const aiMesh* mesh = scene->mMeshes[0];
    ASSERT_NE(mesh->mTextureCoords[0], nullptr);
    float s_min = 1, s_max = 0, t_min = 1, t_max = 0;
    for (unsigned v = 0; v < mesh->mNumVertices; v++) {
        aiVector3D t = mesh->mTextureCoords[0][v];
        s_min = std::min(s_min, t.x), s_max = std::max(s_max, t.x);
        t_min = std::min(t_min, t.y), t_max = std::max(t_max, t.y);
    }
    // A texel centre lies half a texel in from the edge. With a width of 128 the limits would be
    // 0.5 / 128 = 0.0039 and 0.9961; the 1e-6 allows for float rounding.
    EXPECT_GE(s_min, 0.5 / w - 1e-6);
    EXPECT_LE(s_max, 1 - 0.5 / w + 1e-6);
    EXPECT_GE(t_min, 0.5 / h - 1e-6);
    EXPECT_LE(t_max, 1 - 0.5 / h + 1e-6);
    // The picture spans the whole glass: the corners reach the outer texel centres.
    EXPECT_NEAR(s_min, 0.5 / w, 1e-5);
    EXPECT_NEAR(t_max, 1 - 0.5 / h, 1e-5);

    // Read as the demo reads it: every texel coordinate inside the picture.
    gfx3d_mesh record{};
    // The picture goes into the record before the mesh is read, so its size is there when texture
    // coordinates become the texel positions u and v.
    gfx_loadimage(asset(c.texture).c_str(), &record.texture);
    ASSERT_EQ(record.texture.width, w);
    gfx3d_read_mesh(scene, 0, &record);
    for (uint32_t v = 0; v < record.vertex_count; v++) {
        ASSERT_GE(record.vertices[v].u, 0);
        ASSERT_LT(record.vertices[v].u, w);
        ASSERT_GE(record.vertices[v].v, 0);
        ASSERT_LT(record.vertices[v].v, h);
    }
    // The caller owns the arrays the reader and the image loader put in the record, and releases
    // them one by one.
    std::free(record.vertices);
    std::free(record.transformed_vertices);
    std::free(record.faces);
    std::free(record.texture.data);
}

vec3 sub(vec3 a, vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot3(vec3 a, vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
vec3 cross3(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Through the engine's reader and transform, every face whose outside turns toward the viewer
// must pass the rasterizer's back-face test (corners clockwise on screen), and every face that
// turns away must fail it: the file's winding, the importer's flip and the reader's z negation
// agree. The outside of a face is the side its vertex normals point to.
TEST_P(Model, FacesTowardTheViewerPassTheBackFaceTest) {
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        gfx3d_mesh record{};
        gfx3d_read_mesh(scene, int(m), &record);
        ASSERT_GT(record.face_count, 0u);
        mat4 model;
        mat3 normal;
        mat4_identity(&model);
        // Moves the model six units along z, in front of the viewer at the origin. The matrix must
        // be the identity before this.
        mat4_translate(&model, {0, 0, 6});
        mat4_to_inverse_transpose_mat3(&model, &normal);
        // The transform takes a light, but nothing it shades is looked at here; only the projected
        // positions are read afterwards.
        vec3 light{0, 0, 0};
        gfx3d_transform_vertices_gouraud(&record, &model, &normal, &light);
        int facing = 0, kept = 0, away = 0, culled = 0;
        for (uint32_t f = 0; f < record.face_count; f++) {
            const gfx3d_face& face = record.faces[f];
            const gfx3d_vertex* v = record.vertices;
            // Positions in record.vertices are still in model space, so the translation is added
            // by hand below. It must equal the one given to mat4_translate.
            const vec3 shift{0, 0, 6};
            vec3 a = v[face.a].position, b = v[face.b].position, c = v[face.c].position;
            vec3 n = v[face.a].normal;
            // The sum is not normalized, because only the sign of its dot product with the face
            // plane is used.
            n = {n.x + v[face.b].normal.x + v[face.c].normal.x,
                 n.y + v[face.b].normal.y + v[face.c].normal.y,
                 n.z + v[face.b].normal.z + v[face.c].normal.z};
            vec3 plane = cross3(sub(b, a), sub(c, a));
            // The cross product's direction depends on corner order. Flipping it to agree with the
            // vertex normals gives an outward direction independent of the winding, which is the
            // thing under test.
            if (dot3(plane, n) < 0) plane = {-plane.x, -plane.y, -plane.z};
            vec3 to_eye = sub(sub({0, 0, 0}, a), shift);
            // Cosine of the angle between the outward direction and the line to the eye. For a =
            // (0,0,-1) and plane = (0,0,-1), to_eye is (0,0,-5) and the result is 5 / sqrt(1 * 25)
            // = 1, facing straight at the viewer.
            double toward =
                dot3(plane, to_eye) / std::sqrt(dot3(plane, plane) * dot3(to_eye, to_eye));
            const vec3 pa = record.transformed_vertices[face.a].projected,
                       pb = record.transformed_vertices[face.b].projected,
                       pc = record.transformed_vertices[face.c].projected;
            // Twice the signed area on screen. Corners (0,0), (0,1), (1,0) give 0 * 0 - 1 * 1 =
            // -1, which counts as kept; swapping the last two gives +1, which counts as culled.
            double screen = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
            // Faces seen almost edge-on are left out: rounding may tip them either way.
            if (toward > 0.01) facing++, kept += screen <= 0;
            if (toward < -0.01) away++, culled += screen > 0;
        }
        EXPECT_EQ(kept, facing) << "faces toward the viewer that are culled";
        EXPECT_EQ(culled, away) << "faces turned away that are drawn";
        // Without this, a mesh with no face toward the viewer would pass the first comparison as 0
        // == 0.
        EXPECT_GT(facing, 0);
        std::free(record.vertices);
        std::free(record.transformed_vertices);
        std::free(record.faces);
    }
}

// GoogleTest does not accept a dot in a parameter name, so the name is cut there: "crtscr2.obj"
// becomes "crtscr2". The results must stay unique within a suite.
std::string case_name(const testing::TestParamInfo<ModelCase>& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}
INSTANTIATE_TEST_SUITE_P(Assets, Model, testing::ValuesIn(kModels), case_name);
std::vector<ModelCase> textured_models() {
    std::vector<ModelCase> out;
    for (const ModelCase& c : kModels)
        if (c.texture) out.push_back(c);
    return out;
}
INSTANTIATE_TEST_SUITE_P(Assets, ScreenModel, testing::ValuesIn(textured_models()), case_name);

// ---- Pictures and font -----------------------------------------------------------------------

TEST(ScreenPictures, AreTwoDifferentFramesOfOneRgbaSize) {
    int w1, h1, c1, w2, h2, c2;
    // The final 4 forces four channels in the returned buffer, while c1 still reports how many the
    // file itself stores. The checks on c1 and c2 therefore concern the files.
    unsigned char* first = stbi_load(asset("jarig_1.png").c_str(), &w1, &h1, &c1, 4);
    unsigned char* second = stbi_load(asset("jarig_2.png").c_str(), &w2, &h2, &c2, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(c1, 4);
    EXPECT_EQ(c2, 4);
    EXPECT_GE(w1, 128);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    EXPECT_NE(std::memcmp(first, second, size_t(w1) * h1 * 4), 0);
    // Alpha is the fourth byte of each pixel; for pixel 2 that is byte 11.
    for (int i = 0; i < w1 * h1; i++) ASSERT_EQ(first[4 * i + 3], 255) << "opaque";
    stbi_image_free(first);
    stbi_image_free(second);
}

TEST(FontSheet, HoldsOneGreyGlyphPerCodeFromSpaceToZ) {
    int w, h, comp;
    ASSERT_TRUE(stbi_info(asset("coolepicfont.png").c_str(), &w, &h, &comp));
    EXPECT_EQ(comp, 1);
    unsigned char* font = stbi_load(asset("coolepicfont.png").c_str(), &w, &h, &comp, 1);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(w, 944);
    ASSERT_EQ(h, 20);
    // 59 cells of 16 columns make the width of 944, for codes 32 to 90. Cell 33 is code 65, 'A',
    // and starts at column 528.
    for (int k = 0; k < 59; k++) {
        int ink = 0, last_column_ink = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < 16; x++) {
                bool on = font[y * w + 16 * k + x] != 0;
                ink += on;
                // Column 15 is the last of the cell. Kept blank, it separates a glyph from the
                // next one when they are drawn side by side.
                last_column_ink += on && x == 15;
            }
        if (k == 0)
            EXPECT_EQ(ink, 0) << "space";
        else
            EXPECT_GT(ink, 8) << "glyph of code " << 32 + k;
        EXPECT_EQ(last_column_ink, 0) << "glyphs keep a gap, code " << 32 + k;
    }
    stbi_image_free(font);
}

// ---- Music -----------------------------------------------------------------------------------

uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

TEST(Music, IsALoopOfCdQualityStereoWithHeadroomAndNoSeam) {
    const std::string wav = read_bytes(asset("marzipan.wav"));
    // The fixed offsets below need a full 44-byte header, so a shorter file stops the test here.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 20, 2), 1u);      // PCM
    EXPECT_EQ(le(wav, 22, 2), 2u);      // stereo
    EXPECT_EQ(le(wav, 24, 4), 44100u);  // samples per second
    EXPECT_EQ(le(wav, 34, 2), 16u);     // bits
    ASSERT_EQ(wav.substr(36, 4), "data");
    // One frame is two channels of two bytes. The size check that follows makes the samples fill
    // the rest of the file exactly, so the loop reading them stays within the string.
    const size_t frames = le(wav, 40, 4) / 4;
    ASSERT_EQ(wav.size(), 44 + frames * 4);
    EXPECT_GE(frames, 40u * 44100);
    EXPECT_LE(frames, 90u * 44100);

    std::vector<int> channel[2];
    // Narrowing to int16_t restores the sign: 65535 becomes -1. The right sample of frame 1 is at
    // 44 + 4 + 2 = 50.
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < 2; c++) channel[c].push_back(int16_t(le(wav, 44 + 4 * i + 2 * c, 2)));
    const int below_one_db = int(32768 * std::pow(10.0, -1.0 / 20));  // 29204
    for (int c = 0; c < 2; c++) {
        int peak = 0, largest_step = 0;
        for (size_t i = 0; i < frames; i++) {
            // Samples are held as int, so the absolute value of -32768 does not overflow.
            peak = std::max(peak, std::abs(channel[c][i]));
            if (i > 0)
                largest_step = std::max(largest_step, std::abs(channel[c][i] - channel[c][i - 1]));
        }
        EXPECT_LT(peak, below_one_db);
        EXPECT_GT(peak, below_one_db / 2) << "loud enough";
        // When the music loops, the last sample is followed by the first. That jump may be no
        // larger than the largest step between neighbouring samples of the same channel.
        EXPECT_LE(std::abs(channel[c].front() - channel[c].back()), largest_step) << "seam";
    }
}

}  // namespace
