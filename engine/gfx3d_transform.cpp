// Depth buffer clear and the per-vertex transforms.
#include "gfx3d.h"

void gfx3d_clear_zbuffer(double* zbuffer) {
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) zbuffer[i] = GFX3D_DEPTH_CLEAR;
}

void gfx3d_transform_vertices_gouraud(gfx3d_mesh*, const mat4*, const mat3*, const vec3*) {}
void gfx3d_transform_vertices_flat(gfx3d_mesh*, const mat4*) {}
