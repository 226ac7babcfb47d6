// Mesh records from assimp scenes.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gfx3d_texcoords.h"
#include <marzipan/gfx3d.h>

namespace {

static_assert(GFX3D_IMPORT_CALC_TANGENT_SPACE == aiProcess_CalcTangentSpace);
static_assert(GFX3D_IMPORT_JOIN_IDENTICAL_VERTICES == aiProcess_JoinIdenticalVertices);
static_assert(GFX3D_IMPORT_TRIANGULATE == aiProcess_Triangulate);
static_assert(GFX3D_IMPORT_GEN_SMOOTH_NORMALS == aiProcess_GenSmoothNormals);
static_assert(GFX3D_IMPORT_SORT_BY_PTYPE == aiProcess_SortByPType);
static_assert(GFX3D_IMPORT_FLIP_WINDING_ORDER == aiProcess_FlipWindingOrder);
static_assert(GFX3D_IMPORT_MODEL == 32843 && GFX3D_IMPORT_SCENE == 16810059);

// count elements of T, or null (after printing `message`) when the allocation fails.
template <class T>
T* allocate(uint32_t count, const char* message) {
    if (count == 0) return nullptr;
    T* p = static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
    if (!p) std::printf("%s", message);
    return p;
}

vec3 widened_flipped(const aiVector3D& v) {
    return {static_cast<double>(v.x), static_cast<double>(v.y), -static_cast<double>(v.z)};
}

// The unscaled texel coordinates are kept for gfx3d_set_texture where the mesh has them and
// there was room for them.
void read_vertices(const aiMesh* m, gfx3d_mesh* mesh) {
    const aiVector3D* texels = m->mTextureCoords[0];
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        gfx3d_vertex& out = mesh->vertices[i];
        out.position = m->mVertices ? widened_flipped(m->mVertices[i]) : vec3{0, 0, 0};
        // A mesh without normals gets zero normals, which light to intensity 0.
        out.normal = m->mNormals ? widened_flipped(m->mNormals[i]) : vec3{0, 0, 0};
        out.u = 0;
        out.v = 0;
        if (texels) {
            gfx3d_detail::scale_texcoord(texels[i].x, texels[i].y, mesh->texture, &out);
            if (mesh->texcoords) mesh->texcoords[i] = {texels[i].x, texels[i].y};
        }
    }
}

}  // namespace

void gfx3d_read_mesh(const aiScene* scene, int mesh_index, gfx3d_mesh* mesh) {
    if (!mesh || !scene || !scene->mMeshes || mesh_index < 0 ||
        static_cast<unsigned>(mesh_index) >= scene->mNumMeshes)
        return;
    const aiMesh* m = scene->mMeshes[mesh_index];
    if (!m) return;

    mesh->vertex_count = m->mNumVertices;
    mesh->vertices = gfx3d_detail::allocate_vertices(
        mesh->vertex_count, m->mTextureCoords[0] != nullptr, false, &mesh->texcoords);
    if (!mesh->vertices && mesh->vertex_count > 0) std::printf("could not allocate vertices\n");
    mesh->transformed_vertices =
        allocate<gfx3d_tvertex>(mesh->vertex_count, "could not allocate transformed_vertices\n");
    if (!mesh->vertices || !mesh->transformed_vertices) {
        // Without both arrays there is nothing to transform: the mesh draws nothing.
        std::free(mesh->vertices);
        std::free(mesh->transformed_vertices);
        mesh->vertices = nullptr;
        mesh->transformed_vertices = nullptr;
        mesh->texcoords = nullptr;
        mesh->vertex_count = 0;
    }
    read_vertices(m, mesh);

    // Points and lines (fewer than three indices) are not triangles and are left out.
    uint32_t triangles = 0;
    for (uint32_t j = 0; j < m->mNumFaces; j++)
        if (m->mFaces[j].mNumIndices >= 3) triangles++;
    mesh->face_count = triangles;
    mesh->faces = allocate<gfx3d_face>(triangles, "could not allocate faces\n");
    if (!mesh->faces) mesh->face_count = 0;
    uint32_t k = 0;
    for (uint32_t j = 0; j < m->mNumFaces && k < mesh->face_count; j++) {
        const aiFace& f = m->mFaces[j];
        if (f.mNumIndices < 3) continue;
        mesh->faces[k++] = {f.mIndices[0], f.mIndices[1], f.mIndices[2]};
    }
}

void gfx3d_load_model(const char* model_path, const char* texture_path, gfx3d_mesh* mesh) {
    if (!mesh) return;  // nowhere to load into: nothing is read
    if (texture_path) gfx_loadimage(texture_path, &mesh->texture);
    const aiScene* scene = gfx3d_import_scene(model_path, GFX3D_IMPORT_MODEL);
    if (!scene) return;
    gfx3d_read_mesh(scene, 0, mesh);
    // Everything the record needs has been copied out of the scene.
    aiReleaseImport(scene);
}

int gfx3d_load_meshes(const char* model_path, gfx3d_mesh* meshes, int max_meshes) {
    if (!model_path || !meshes || max_meshes < 1) return 0;
    const aiScene* scene = gfx3d_import_scene(model_path, GFX3D_IMPORT_SCENE);
    if (!scene) return 0;
    const int count =
        scene->mMeshes ? int(std::min<unsigned>(scene->mNumMeshes, unsigned(max_meshes))) : 0;
    for (int i = 0; i < count; i++) gfx3d_read_mesh(scene, i, &meshes[i]);
    aiReleaseImport(scene);
    return count;
}
