#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdio>

#include "scenes.h"

double zbuffer[GFX_FRAME_PIXELS];

namespace {
// Imported scenes live for the whole run; keeping them here leaves them reachable.
const aiScene* imported_scenes[16];
int imported_scene_count;
}  // namespace

void load_scene_meshes(const char* path, gfx3d_mesh* const* records, int count) {
    // The imported scene is kept for the whole run, like the meshes copied out of it.
    const aiScene* scene = aiImportFile(path, kSceneImportFlags);
    if (!scene) {
        std::printf("obj import failed: %s\n", aiGetErrorString());
        return;
    }
    if (imported_scene_count < 16) imported_scenes[imported_scene_count++] = scene;
    for (int k = 0; k < count; k++) gfx3d_read_mesh(scene, k, records[k]);
}
