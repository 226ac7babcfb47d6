// The CRT monitor: a three-part Gouraud body and two textured screens that take turns.
#include <cmath>

#include "scenes.h"

gfx3d_mesh crt0, crt1, crt2, crtscr, crtscr2;
gfx3d_mesh* const crt_parts[3] = {&crt0, &crt1, &crt2};

namespace {
constexpr uint32_t crt_colours[] = {0xECECECFF, 0xEEEDD1FF, 0x636363FF};
constexpr vec3 kLightAtViewer = {0.0, 0.0, 0.0};

// The transform shared by the body and both screens, so the screen stays on the body.
// y and z are part of the scene calling form but do not move the monitor.
void crt_transform(uint32_t ticks, double x, mat4* model, mat3* normal) {
    const double t = static_cast<double>(ticks);
    gfx3d_clear_zbuffer(zbuffer);
    mat4_identity(model);
    mat4_rotate_x(model, std::sin(t / 500.0) / 4.0);
    mat4_rotate_y(model, std::sin(t / 2000.0) * 5.0);
    mat4_rotate_z(model, 0.0);
    mat4_translate(model, {x, -0.1, 2.0});
    mat4_to_inverse_transpose_mat3(model, normal);
}

void screen(uint32_t* dest, uint32_t ticks, double x, const gfx3d_mesh& mesh) {
    mat4 model;
    mat3 normal;
    crt_transform(ticks, x, &model, &normal);
    gfx3d_gouraud_tex_mesh(dest, zbuffer, mesh, &model, &normal, kLightAtViewer);
}
}  // namespace

void crtmodel(uint32_t* dest, uint32_t ticks, double x, double, double) {
    mat4 model;
    mat3 normal;
    crt_transform(ticks, x, &model, &normal);
    for (int k = 0; k < 3; k++)
        gfx3d_gouraud_mesh(dest, zbuffer, *crt_parts[k], &model, &normal, kLightAtViewer,
                           crt_colours[k]);
}

void crtscrmodel(uint32_t* dest, uint32_t ticks, double x, double, double) {
    screen(dest, ticks, x, crtscr);
}

void crtscrmodel2(uint32_t* dest, uint32_t ticks, double x, double, double) {
    screen(dest, ticks, x, crtscr2);
}
