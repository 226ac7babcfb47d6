// Depth buffer clear and the per-vertex transforms.
//
// The per-vertex arithmetic is that of mat4_mul_vec3, vec3_normalize, mat3_mul_vec3 and
// vec3_dot, written out here so that it inlines: the same operations in the same order, so the
// results are the same bits. Two shortcuts are exact: w = 1 makes the divisions by w
// identities, and dividing by 8 scales by a power of two exactly as multiplying by 0.125 does.
#include <cmath>

#include "gfx3d.h"

namespace {

// The point v through m, divided by w unless w is exactly 1.
inline vec3 transform_point(const vec3& v, const double* e) {
    const double w = e[12] * v.x + e[13] * v.y + e[14] * v.z + e[15];
    vec3 p{e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3], e[4] * v.x + e[5] * v.y + e[6] * v.z + e[7],
           e[8] * v.x + e[9] * v.y + e[10] * v.z + e[11]};
    if (w != 1.0) p = {p.x / w, p.y / w, p.z / w};
    return p;
}

inline vec3 normalized(const vec3& v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

void gfx3d_clear_zbuffer(double* zbuffer) {
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) zbuffer[i] = GFX3D_DEPTH_CLEAR;
}

void gfx3d_transform_vertices_gouraud(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                                      const vec3* light) {
    const double* m = model->m;
    const double* r = normal->m;
    const vec3 l = *light;
    const gfx3d_vertex* in = mesh->vertices;
    gfx3d_tvertex* out = mesh->transformed_vertices;
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        vec3 p = transform_point(in[i].position, m);
        const vec3 u = normalized(in[i].normal);
        // The normal is turned but not normalised again.
        const vec3 n{r[0] * u.x + r[1] * u.y + r[2] * u.z, r[3] * u.x + r[4] * u.y + r[5] * u.z,
                     r[6] * u.x + r[7] * u.y + r[8] * u.z};
        // Points behind the viewer are mirrored in front of it rather than clipped.
        if (p.z < 0) p.z = -p.z;
        // The light lives in a space whose x and y are view space divided by 8.
        const vec3 to_light = normalized({l.x - p.x * 0.125, l.y - p.y * 0.125, l.z - p.z});
        double d = n.x * to_light.x + n.y * to_light.y + n.z * to_light.z;
        if (d < 0) d = 0;
        out[i].projected = {2 * p.x / p.z, 1.0 + 2 * p.y / p.z, 2 * p.z};
        out[i].intensity = d;
        out[i].u = in[i].u;
        out[i].v = in[i].v;
    }
}

void gfx3d_transform_vertices_flat(gfx3d_mesh* mesh, const mat4* model) {
    const double* m = model->m;
    const gfx3d_vertex* in = mesh->vertices;
    gfx3d_tvertex* out = mesh->transformed_vertices;
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const vec3 p = transform_point(in[i].position, m);
        out[i].projected = {p.x / p.z, 1.0 + p.y / p.z, p.z};
        out[i].u = in[i].u;
        out[i].v = in[i].v;
    }
}
