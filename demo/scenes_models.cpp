// The cakes, the shark and the sheep: multi-part Gouraud models in fixed colours.
#include <cmath>

#include "scenes.h"

gfx3d_mesh cake0, cake1, cake2, cake3, cake4, cake5;
gfx3d_mesh mcake0, mcake1, mcake2, mcake3, mcake4, mcake5;
gfx3d_mesh shark0, shark1, shark2, shark3, shark4, shark5;
gfx3d_mesh sheep0, sheep1;
// One depth value per frame pixel, shared by all the model scenes, the monitor included. Each
// clears it before drawing, so a model drawn later covers earlier ones whatever their distance.
double zbuffer[GFX_FRAME_PIXELS];

// Index k ties together mesh k of the model file, record k here and colour k below. Reordering one
// list alone gives parts the wrong colours.
gfx3d_mesh* const cake_parts[6] = {&cake0, &cake1, &cake2, &cake3, &cake4, &cake5};
gfx3d_mesh* const mcake_parts[6] = {&mcake0, &mcake1, &mcake2, &mcake3, &mcake4, &mcake5};
gfx3d_mesh* const shark_parts[6] = {&shark0, &shark1, &shark2, &shark3, &shark4, &shark5};
gfx3d_mesh* const sheep_parts[2] = {&sheep0, &sheep1};

namespace {
constexpr uint32_t cake_colours[] = {0x7E6100FF, 0x111111FF, 0xFFFFFFFF,
                                     0xA100B1FF, 0xFFFFFFFF, 0xF4FF00FF};
constexpr uint32_t mcake_colours[] = {0xBC5757FF, 0x7E6100FF, 0xBCBCBCFF,
                                      0xFFFFFFFF, 0xF4FF00FF, 0xA100B1FF};
constexpr uint32_t shark_colours[] = {0x111111FF, 0xFFFFFFFF, 0x9774C8FF,
                                      0x560090FF, 0x7E6100FF, 0xFFCECDFF};
constexpr uint32_t sheep_colours[] = {0x111111FF, 0xFFFFFFFF};

// Clears the depth buffer, derives the normal matrix and draws every part with one light.
void draw_parts(uint32_t* dest, const mat4* model, vec3 light, gfx3d_mesh* const* parts,
                const uint32_t* colours, int count) {
    gfx3d_clear_zbuffer(zbuffer);
    mat3 normal;
    // Taken from the finished model matrix, so every rotation must be in place before draw_parts
    // is called.
    mat4_to_inverse_transpose_mat3(model, &normal);
    for (int k = 0; k < count; k++)
        gfx3d_gouraud_mesh(dest, zbuffer, *parts[k], model, &normal, light, colours[k]);
}

// Both cakes share this motion: a fixed tilt of 0.4 radians and a swing of up to 6 radians either
// way, just short of a full turn. The swing repeats about every 12566 ticks (2000 times 2 pi).
void cake_scene(uint32_t* dest, uint32_t ticks, double x, double y, double z,
                gfx3d_mesh* const* parts, const uint32_t* colours) {
    const double t = static_cast<double>(ticks);
    mat4 model;
    mat4_identity(&model);
    mat4_rotate_y(&model, 6.0 * std::sin(t / 2000.0));
    mat4_rotate_x(&model, 0.4);
    mat4_translate(&model, {x, y - 1.7, z + 7.0});
    draw_parts(dest, &model, {0.0, 1.0, 1.0}, parts, colours, 6);
}
}  // namespace

void cakemodel(uint32_t* dest, uint32_t ticks, double x, double y, double z) {
    cake_scene(dest, ticks, x, y, z, cake_parts, cake_colours);
}

void mcakemodel(uint32_t* dest, uint32_t ticks, double x, double y, double z) {
    cake_scene(dest, ticks, x, y, z, mcake_parts, mcake_colours);
}

// All three angles derive from t / 2000, so the tumble repeats as a whole about every 12566 ticks:
// x and z turn steadily while y swings back and forth.
void sharkmodel(uint32_t* dest, uint32_t ticks, double x, double y, double z) {
    const double t = static_cast<double>(ticks);
    mat4 model;
    mat4_identity(&model);
    mat4_rotate_x(&model, t / 2000.0);
    mat4_rotate_y(&model, 6.0 * std::sin(t / 2000.0));
    mat4_rotate_z(&model, t / 2000.0);
    mat4_translate(&model, {x, y - 0.25, z + 2.0});
    draw_parts(dest, &model, {0.0, 0.0, -1.0}, shark_parts, shark_colours, 6);
}

// The sheep turns on a fixed spot. Its three angles are together back at whole turns after about
// 18850 ticks: 6 turns about x, 4 about y and 3 about z.
void sheepmodel(uint32_t* dest, uint32_t ticks) {
    const double t = static_cast<double>(ticks);
    mat4 model;
    mat4_identity(&model);
    mat4_rotate_x(&model, t / 500.0);
    mat4_rotate_y(&model, t / 750.0);
    mat4_rotate_z(&model, t / 1000.0);
    mat4_translate(&model, {0.0, -0.5, 6.0});
    draw_parts(dest, &model, {0.0, 0.0, 1.0}, sheep_parts, sheep_colours, 2);
}
