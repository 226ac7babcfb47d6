// Leaks on purpose, for the check that the leak suppressions hide assimp's own leaks and never
// ours. `leak_probe assimp FILE` imports FILE with every importer and releases what it gets;
// `leak_probe ours FILE` loads FILE's meshes and never frees them.
#include <assimp/cimport.h>

#include <cstring>

#include <marzipan/gfx3d.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (!std::strcmp(argv[1], "assimp")) {
        gfx3d_set_model_formats("*");
        const aiScene* scene = gfx3d_import_scene(argv[2], GFX3D_IMPORT_SCENE);
        if (scene) aiReleaseImport(scene);
        return 0;  // failed or not, what the importer leaked is the point
    }
    if (!std::strcmp(argv[1], "ours")) {
        static gfx3d_mesh* meshes = new gfx3d_mesh[8];
        const int n = gfx3d_load_meshes(argv[2], meshes, 8);
        meshes = nullptr;  // the records and their arrays are now unreachable
        return n > 0 ? 0 : 3;
    }
    return 2;
}
