/*
 * Tells which asset files left no content behind, judging by the records that the demo's loaders
 * fill. A table pairs each file name with a test of those records, and the report walks it in
 * order. The tests look at global state, so call this only once the loaders have run.
 */
#include "capture_assets.h"

#include <filesystem>
#include <initializer_list>

#include "frame.h"
#include "scenes.h"
#include "scroller.h"

namespace fs = std::filesystem;

namespace {
bool any_mesh(std::initializer_list<const gfx3d_mesh*> meshes) {
    // One filled mesh is enough: a model counts as not loaded only when all its listed parts are
    // empty.
    for (const gfx3d_mesh* m : meshes)
        if (m->vertex_count > 0) return true;
    return false;
}

struct asset_file {
    const char* name;
    bool (*loaded)();
};

// The files the demo's frames use, in the order its loaders read them.
const asset_file kAssetFiles[] = {
    {"quillon_cake.obj",
     [] {
         return any_mesh({&cake0, &cake1, &cake2, &cake3, &cake4, &cake5});
     }},
    {"purplehaj.obj",
     [] {
         return any_mesh({&shark0, &shark1, &shark2, &shark3, &shark4, &shark5});
     }},
    {"mowl_cake.obj",
     [] {
         return any_mesh({&mcake0, &mcake1, &mcake2, &mcake3, &mcake4, &mcake5});
     }},
    {"crt.obj",
     [] {
         return any_mesh({&crt0, &crt1, &crt2});
     }},
    {"jarig_1.png", [] { return crtscr.texture.data != nullptr; }},
    {"crtscr.obj", [] { return any_mesh({&crtscr}); }},
    {"jarig_2.png", [] { return crtscr2.texture.data != nullptr; }},
    {"crtscr2.obj", [] { return any_mesh({&crtscr2}); }},
    {"coolepicfont.png", [] { return font != nullptr; }},
};

}  // namespace

std::vector<std::string> capture_asset_problems(const std::string& dir) {
    std::vector<std::string> lines;
    for (const asset_file& a : kAssetFiles) {
        if (a.loaded()) continue;
        const std::string path = (fs::path(dir) / a.name).string();
        // With an error code the query does not throw; a path that cannot be examined is reported
        // as missing.
        std::error_code ec;
        lines.push_back(path + (fs::exists(path, ec) ? ": cannot be loaded" : ": missing"));
    }
    return lines;
}
