// The per-vertex transforms. The Gouraud transform runs four vertices at a time where the
// processor has AVX (gfx3d_transform_avx.cpp), two at a time otherwise.
#include "gfx3d_transform_kernel.h"
#include "gfx3d_transform_lanes.h"
#include <marzipan/gfx3d.h>

namespace gfx3d_detail {

void transform_gouraud_x2(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                          const vec3* light) {
    transform_gouraud_lanes<f64x2>(mesh, model, normal, light);
}

bool transform_x4_available() {
#if defined(GFX3D_AVX_TRANSFORM)
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

#if !defined(GFX3D_AVX_TRANSFORM)
void transform_gouraud_x4(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                          const vec3* light) {
    transform_gouraud_x2(mesh, model, normal, light);
}
#endif

}  // namespace gfx3d_detail

// A record with counts but without its arrays (a failed allocation, a hand-made record) has
// nothing to transform.
static bool has_vertex_arrays(const gfx3d_mesh* mesh) {
    return mesh && mesh->vertices != nullptr && mesh->transformed_vertices != nullptr;
}

void gfx3d_transform_vertices_gouraud(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                                      const vec3* light) {
    if (!has_vertex_arrays(mesh) || !model || !normal || !light) return;
    if (gfx3d_detail::transform_x4_available())
        gfx3d_detail::transform_gouraud_x4(mesh, model, normal, light);
    else
        gfx3d_detail::transform_gouraud_x2(mesh, model, normal, light);
}

void gfx3d_transform_vertices_flat(gfx3d_mesh* mesh, const mat4* model) {
    if (!has_vertex_arrays(mesh) || !model) return;
    const double* m = model->m;
    const gfx3d_vertex* in = mesh->vertices;
    gfx3d_tvertex* out = mesh->transformed_vertices;
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const vec<double> p = transform_point(single(in[i].position), m);
        out[i].projected = {p.x / p.z, 1.0 + p.y / p.z, p.z};
        out[i].u = in[i].u;
        out[i].v = in[i].v;
    }
}
