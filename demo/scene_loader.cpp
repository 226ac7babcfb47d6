#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdio>
#include <vector>

#include "scenes.h"

double zbuffer[GFX_FRAME_PIXELS];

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
    const aiScene* scene = aiImportFile(path, kSceneImportFlags);
    if (!scene) {
        std::printf("obj import failed: %s\n", aiGetErrorString());
        return;
    }
    imported_scenes().push_back(scene);
    for (int k = 0; k < count; k++) gfx3d_read_mesh(scene, k, records[k]);
}
