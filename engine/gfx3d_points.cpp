// Point meshes and the streaming starfield.
#include "gfx3d.h"

void gfx3d_point_mesh(uint32_t*, double*, gfx3d_mesh, const mat4*, uint32_t) {}
void gfx3d_point_mesh_starfield(uint32_t*, double*, gfx3d_mesh, const mat4*, uint32_t, uint32_t) {}
