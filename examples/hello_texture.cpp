// hello_texture: one picture used twice, as the texture of a spinning cube (textured Gouraud)
// and drawn rotated and scaled into a 192 x 192 canvas that is then put on the screen.
#include <cmath>
#include <string>

#include <marzipan/app.h>
#include <marzipan/gfx3d.h>

namespace {

gfx_image picture;  // made at build time
gfx3d_mesh cube;
double zbuffer[GFX_FRAME_PIXELS];
uint32_t canvas[GFX_CANVAS_SIZE * GFX_CANVAS_SIZE];

bool init(void*) {
    const std::string dir = app_assets_dir();
    gfx_loadimage((dir + "/gallery_lantern.png").c_str(), &picture);
    if (!picture.data) return false;
    // Texel coordinates are scaled by the texture's size as the mesh is read: texture first.
    cube.texture = picture;
    return gfx3d_load_meshes((dir + "/crate.obj").c_str(), &cube, 1) == 1;
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const uint32_t ticks = f->ticks;
    const double t = ticks / 1000.0;
    gfx_cls(frame, 0x1B1030FF);
    gfx3d_clear_zbuffer(zbuffer);

    mat4 model;  // turning about two axes, 4.5 units ahead, on the left of the frame
    mat4_identity(&model);
    mat4_rotate_y(&model, t * 0.9);
    mat4_rotate_x(&model, t * 0.4);
    mat4_translate(&model, {-1.6, -0.45, 4.5});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    gfx3d_gouraud_tex_mesh(frame, zbuffer, cube, &model, &normal, {0.0, 1.0, 0.0});

    // The picture turning and breathing about the canvas centre, the canvas on the right.
    for (uint32_t& p : canvas) p = 0x2A1740FF;
    gfx_rotateimage(canvas, &picture, 96.0, 96.0, -t, 1.1 + 0.25 * std::sin(t * 2.0));
    gfx_draw_canvas(frame, canvas, 400, 84);
    gfx_rect(frame, 399, 83, GFX_CANVAS_SIZE + 2, GFX_CANVAS_SIZE + 2, 0x6B4E8AFF);
}

void quit(void*) {
    gfx3d_free_mesh(&cube);  // the arrays; the texture is the picture's
    gfx_free_image(&picture);
}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_texture";
    app.about = "A textured spinning cube and a rotated picture.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.assets = "example_inputs";  // crate.obj and a picture, beside the program
    app.windowed_scale = 2;         // a 1280 x 720 window
    app.png_ms = 1500;              // --png draws the frame at 1.5 s unless --at says otherwise
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
