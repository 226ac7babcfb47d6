// Flat, Gouraud and textured triangles and meshes.
#include "gfx3d.h"

void gfx3d_gouraud_mesh(uint32_t*, double*, gfx3d_mesh, const mat4*, const mat3*, vec3, uint32_t) {}
void gfx3d_gouraud_tri(uint32_t*, double*, gfx3d_tvertex, gfx3d_tvertex, gfx3d_tvertex, uint32_t) {}
void gfx3d_gouraud_tex_mesh(uint32_t*, double*, gfx3d_mesh, const mat4*, const mat3*, vec3) {}
void gfx3d_gouraud_tex_tri(uint32_t*, double*, const gfx_image*, gfx3d_tvertex, gfx3d_tvertex,
                           gfx3d_tvertex) {}
void gfx3d_flat_mesh(uint32_t*, double*, gfx3d_mesh, const mat4*, uint32_t) {}
void gfx3d_flat_tri(uint32_t*, double*, vec3, vec3, vec3, uint32_t) {}
