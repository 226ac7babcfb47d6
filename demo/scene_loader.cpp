// The scene loaders: model files imported through assimp into the scenes' mesh records.
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdio>
#include <vector>

#include "frame.h"
#include "scenes.h"

namespace {
// Imported scenes live for the whole run; keeping them here leaves them reachable. The list is
// never destroyed, so it still holds them when the process ends.
std::vector<const aiScene*>& imported_scenes() {
    static auto* scenes = new std::vector<const aiScene*>;
    return *scenes;
}
}  // namespace

void load_scene_meshes(const char* path, gfx3d_mesh* const* records, int count) {
    // The imported scene is kept for the whole run, like the meshes copied out of it.
    const aiScene* scene = gfx3d_import_scene(path, kSceneImportFlags);
    if (!scene) return;
    imported_scenes().push_back(scene);
    for (int k = 0; k < count; k++) gfx3d_read_mesh(scene, k, records[k]);
}

void cake_init() {
    load_scene_meshes(demo_asset_path("quillon_cake.obj").c_str(), cake_parts, 6);
}
void mcake_init() {
    load_scene_meshes(demo_asset_path("mowl_cake.obj").c_str(), mcake_parts, 6);
}
void shark_init() {
    load_scene_meshes(demo_asset_path("purplehaj.obj").c_str(), shark_parts, 6);
}
void sheep_init() {
    load_scene_meshes(demo_asset_path("sheep.obj").c_str(), sheep_parts, 2);
}
void crt_init() {
    load_scene_meshes(demo_asset_path("crt.obj").c_str(), crt_parts, 3);
}

// The picture goes in first: reading the mesh scales its texel coordinates by the picture size.
void crtscr_init() {
    gfx3d_mesh* const screen[] = {&crtscr};
    gfx_loadimage(demo_asset_path("jarig_1.png").c_str(), &crtscr.texture);
    load_scene_meshes(demo_asset_path("crtscr.obj").c_str(), screen, 1);
}

void crtscr2_init() {
    gfx3d_mesh* const screen[] = {&crtscr2};
    gfx_loadimage(demo_asset_path("jarig_2.png").c_str(), &crtscr2.texture);
    load_scene_meshes(demo_asset_path("crtscr2.obj").c_str(), screen, 1);
}
