// hello_mesh: an OBJ file of three objects (a lantern: body, roof, base) loaded with
// gfx3d_load_meshes, Gouraud-lit by a point light and spinning.
#include <string>

#include <marzipan/app.h>
#include <marzipan/gfx3d.h>

namespace {

constexpr int kMaxMeshes = 3;
constexpr uint32_t kColours[kMaxMeshes] = {0xFFB347FF, 0xFF8FB1FF, 0xA8D8A0FF};

gfx3d_mesh meshes[kMaxMeshes];  // empty records until loaded
int mesh_count = 0;
double zbuffer[GFX_FRAME_PIXELS];

bool init(void*) {
    const std::string file = std::string(app_assets_dir()) + "/lantern.obj";
    mesh_count = gfx3d_load_meshes(file.c_str(), meshes, kMaxMeshes);
    return mesh_count > 0;  // the loader has printed why not
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const uint32_t ticks = f->ticks;
    gfx_cls(frame, 0x1B1030FF);
    gfx3d_clear_zbuffer(zbuffer);

    // Model space to view space: spin about y, tip the top towards the viewer, then move 3.6
    // units ahead and a little down (the projection centre sits 40 rows above the middle).
    mat4 model;
    mat4_identity(&model);
    mat4_rotate_y(&model, ticks / 1000.0);
    mat4_rotate_x(&model, 0.4);
    mat4_translate(&model, {0.0, -0.45, 3.6});
    mat3 normal;  // normals go through the inverse transpose
    mat4_to_inverse_transpose_mat3(&model, &normal);
    const vec3 light = {-0.5, 1.0, 0.0};  // just above the viewer, a little to the left

    for (int i = 0; i < mesh_count; i++)
        gfx3d_gouraud_mesh(frame, zbuffer, meshes[i], &model, &normal, light, kColours[i]);
}

void quit(void*) {
    for (gfx3d_mesh& m : meshes) gfx3d_free_mesh(&m);
}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_mesh";
    app.about = "An OBJ file of three objects, Gouraud-lit and spinning.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.assets = "example_inputs";  // lantern.obj, beside the program in the build
    app.windowed_scale = 2;         // a 1280 x 720 window
    app.png_ms = 1500;              // --png draws the frame at 1.5 s unless --at says otherwise
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
