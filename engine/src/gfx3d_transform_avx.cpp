// The Gouraud transform four vertices at a time. This file alone is compiled for AVX; the
// engine calls it only on processors that have it.
#include "gfx3d_transform_kernel.h"
#include "gfx3d_transform_lanes.h"

static_assert(__AVX__, "gfx3d_transform_avx.cpp must be compiled with -mavx");

void gfx3d_detail::transform_gouraud_x4(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                                        const vec3* light) {
    transform_gouraud_lanes<f64x4>(mesh, model, normal, light);
}
