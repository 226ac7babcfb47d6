// The Gouraud transform's two widths: two vertices at a time (SSE2) and four (AVX). The public
// gfx3d_transform_vertices_gouraud picks the widest the processor runs; both give the same bits.
// Private to the engine (and its tests, which hold each width to the reference).
#pragma once

#include <marzipan/gfx3d.h>

namespace gfx3d_detail {

void transform_gouraud_x2(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                          const vec3* light);
// Only where transform_x4_available().
void transform_gouraud_x4(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                          const vec3* light);
bool transform_x4_available();

}  // namespace gfx3d_detail
