// Meshes read through gfx3d_read_mesh and drawn by every mesh renderer. The first byte chooses
// the source: an OBJ file through the engine's importer (gfx3d_import_scene, as the loaders read
// files: its formats, its budget), or a scene built straight from the input, with the face
// indices, counts and values no importer would produce. The model matrices include one that
// brings the mesh right up to the viewer.
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include <marzipan/gfx3d.h>

namespace {

constexpr unsigned kImportFlags = 32843;  // as gfx3d_load_model imports

// One mesh of up to 64 vertices and 64 faces; its arrays belong to the scene.
aiScene* scene_from(FuzzInput& in) {
    aiScene* scene = new aiScene;
    aiMesh* m = new aiMesh;
    m->mNumVertices = in.take<uint8_t>() % 65;
    m->mVertices = new aiVector3D[m->mNumVertices];
    const bool normals = in.take<uint8_t>() & 1, texels = in.take<uint8_t>() & 1;
    if (normals) m->mNormals = new aiVector3D[m->mNumVertices];
    if (texels) m->mTextureCoords[0] = new aiVector3D[m->mNumVertices];
    for (unsigned i = 0; i < m->mNumVertices; i++) {
        m->mVertices[i] = {in.take<float>(), in.take<float>(), in.take<float>()};
        if (normals) m->mNormals[i] = {in.take<float>(), in.take<float>(), in.take<float>()};
        if (texels) m->mTextureCoords[0][i] = {in.take<float>(), in.take<float>(), 0.0f};
    }
    m->mNumFaces = in.take<uint8_t>() % 65;
    m->mFaces = new aiFace[m->mNumFaces];
    for (unsigned j = 0; j < m->mNumFaces; j++) {
        aiFace& f = m->mFaces[j];
        f.mNumIndices = in.take<uint8_t>() % 5;
        f.mIndices = new unsigned[f.mNumIndices];
        for (unsigned k = 0; k < f.mNumIndices; k++)
            f.mIndices[k] = in.take<uint8_t>() < 240 ? in.take<uint8_t>() : in.take<uint32_t>();
    }
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh* [1] { m };
    return scene;
}

void draw_everywhere(const gfx3d_mesh& mesh, uint32_t* dest, double* depth) {
    const double placements[][4] = {
        // scale, turn, depth, x
        {0.5, 0.3, 3.0, 0.0},
        {1.0, 2.0, 0.02, 0.01},  // right up to the viewer: corners far off the frame
        {1e6, -1.0, 1.0, -0.5},
    };
    for (const auto& at : placements) {
        mat4 model;
        mat4_identity(&model);
        mat4_scale(&model, at[0]);
        mat4_rotate_y(&model, at[1]);
        mat4_translate(&model, {at[3], 0.0, at[2]});
        mat3 normal;
        mat4_to_inverse_transpose_mat3(&model, &normal);
        gfx3d_clear_zbuffer(depth);
        gfx3d_gouraud_mesh(dest, depth, mesh, &model, &normal, {0, 1, 1}, 0xFFFFFFFF);
        gfx3d_gouraud_tex_mesh(dest, depth, mesh, &model, &normal, {0, 0, -1});
        gfx3d_flat_mesh(dest, depth, mesh, &model, 0x80808080);
        gfx3d_point_mesh(dest, depth, mesh, &model, 0x12345678);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    static std::vector<double> depth(GFX_FRAME_PIXELS);
    static uint8_t texels[4 * 4 * 2] = {200, 100, 50, 255, 1, 2, 3, 0};
    if (size == 0) return 0;

    const aiScene* imported = nullptr;
    aiScene* built = nullptr;
    FuzzInput in{data + 1, size - 1};
    if (data[0] & 1) {
        built = scene_from(in);
    } else {
        // Through the engine's importer, as the loaders read files: its formats, its budget.
        const std::string& path = fuzz_file("mesh", ".obj");
        if (write_fuzz_file(path, data + 1, size - 1))
            imported = gfx3d_import_scene(path.c_str(), kImportFlags);
    }
    gfx3d_mesh mesh{};
    mesh.texture = {texels, 4, 2};
    gfx3d_read_mesh(built ? built : imported, 0, &mesh);
    draw_everywhere(mesh, frame.data(), depth.data());

    std::free(mesh.vertices);
    std::free(mesh.transformed_vertices);
    std::free(mesh.faces);
    if (imported) aiReleaseImport(imported);
    delete built;
    return 0;
}
