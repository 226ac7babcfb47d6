// hello_flythrough: built shapes (torus gates, spheres, textured cubes, a road) and a look-at
// camera flying through the gates, clipped at a near plane: what passes the eye is cut away.
#include <cmath>
#include <initializer_list>

#include <marzipan/app.h>
#include <marzipan/gfx3d.h>

namespace {

constexpr double kNear = 0.1;  // view-space distance of the near plane
uint8_t checker[8 * 8 * 4];    // the cubes' texture, made here
// The cube is built holding the texture, so that its texel coordinates are scaled to it.
gfx3d_mesh gate, ball, box{.texture = {checker, 8, 8}}, road;
double zbuffer[GFX_FRAME_PIXELS];

struct placed {  // a mesh turned by tilt about x, by spin per second about y, moved to at
    const gfx3d_mesh* mesh;
    vec3 at;
    double tilt, spin;
    uint32_t colour;  // 0: textured
};
const placed kScene[] = {
    {&road, {0, -1.3, 12}, 0, 0, 0x8C7AA8FF},     {&gate, {0, 0, 2.4}, 1.5708, 0, 0xFFB347FF},
    {&gate, {0, 0, 6.4}, 1.5708, 0, 0xFFB347FF},  {&gate, {0, 0, 10.4}, 1.5708, 0, 0xFFB347FF},
    {&gate, {0, 0, 14.4}, 1.5708, 0, 0xFFB347FF}, {&ball, {1.9, 0, 4.4}, 0, 0, 0xFF8FB1FF},
    {&ball, {-1.9, 0.3, 12.4}, 0, 0, 0xFF8FB1FF}, {&box, {-1.9, 0, 8.4}, 0.6, 0.8, 0},
    {&box, {1.9, 0.3, 16.4}, 0.6, -0.8, 0}};

// The eye's path: ahead along z, swaying, through the middle of every gate.
vec3 path(double t) {
    return {0.55 * std::sin(t * 0.9), 0.15 * std::sin(t * 1.3), std::fmod(t * 2.0, 16.0) - 1.0};
}

bool init(void*) {
    for (int k = 0; k < 64; k++) {  // an 8 x 8 checker
        const int lit = ((k % 8) ^ (k / 8)) & 1 ? 0x60 : 0, rgba[4] = {0x48, 0x78, 0x40, 0x9F};
        for (int c = 0; c < 4; c++) checker[4 * k + c] = uint8_t(rgba[c] + lit);
    }
    return gfx3d_mesh_torus(&gate, 1.0, 0.18, 48, 12) && gfx3d_mesh_sphere(&ball, 0.7, 24, 14) &&
           gfx3d_mesh_cube(&box, 1.0) && gfx3d_mesh_plane(&road, 2.4, 30.0, 2, 30);
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const double t = f->ticks / 1000.0;
    gfx_cls(frame, 0x1B1030FF);
    gfx3d_clear_zbuffer(zbuffer);
    mat4 view;  // the camera looks along the path, a little ahead, up is up
    mat4_look_at(&view, path(t), path(t + 0.6), {0.0, 1.0, 0.0});
    const vec3 light = {0.0, 1.0, 0.0};  // in view space: just above the eye
    for (const placed& p : kScene) {
        mat4 model, model_view;
        mat4_identity(&model);
        mat4_rotate_x(&model, p.tilt);
        mat4_rotate_y(&model, p.spin * t);
        mat4_translate(&model, p.at);
        mat4_mul(&model_view, &view, &model);  // the view on the left: after the model
        mat3 normal;
        mat4_to_inverse_transpose_mat3(&model_view, &normal);
        if (p.colour)  // Gouraud-lit in one colour, else in the mesh's texture
            gfx3d_gouraud_mesh_clipped(frame, zbuffer, *p.mesh, &model_view, &normal, light,
                                       p.colour, kNear);
        else
            gfx3d_gouraud_tex_mesh_clipped(frame, zbuffer, *p.mesh, &model_view, &normal, light,
                                           kNear);
    }
}

void quit(void*) {
    for (gfx3d_mesh* m : {&gate, &ball, &box, &road}) gfx3d_free_mesh(m);
}

}  // namespace

int main(int argc, char** argv) {
    app_config app{.title = "hello_flythrough", .draw = draw, .init = init, .quit = quit};
    app.about = "A camera flying through built shapes, clipped.";
    app.windowed_scale = 2;
    app.png_ms = 1500;
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
