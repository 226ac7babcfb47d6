// Depth buffer clear and the per-vertex transforms.
#include "gfx3d.h"

void gfx3d_clear_zbuffer(double* zbuffer) {
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) zbuffer[i] = GFX3D_DEPTH_CLEAR;
}

void gfx3d_transform_vertices_gouraud(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                                      const vec3* light) {
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const gfx3d_vertex& in = mesh->vertices[i];
        vec3 p = mat4_mul_vec3(in.position, model);
        const vec3 n = mat3_mul_vec3(vec3_normalize(in.normal), normal);
        // Points behind the viewer are mirrored in front of it rather than clipped.
        if (p.z < 0) p.z = -p.z;
        // The light lives in a space whose x and y are view space divided by 8.
        const vec3 to_light =
            vec3_normalize({light->x - p.x / 8.0, light->y - p.y / 8.0, light->z - p.z});
        double d = vec3_dot(n, to_light);
        if (d < 0) d = 0;
        gfx3d_tvertex& out = mesh->transformed_vertices[i];
        out.projected = {2 * p.x / p.z, 1.0 + 2 * p.y / p.z, 2 * p.z};
        out.intensity = d;
        out.u = in.u;
        out.v = in.v;
    }
}

void gfx3d_transform_vertices_flat(gfx3d_mesh* mesh, const mat4* model) {
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const gfx3d_vertex& in = mesh->vertices[i];
        const vec3 p = mat4_mul_vec3(in.position, model);
        gfx3d_tvertex& out = mesh->transformed_vertices[i];
        out.projected = {p.x / p.z, 1.0 + p.y / p.z, p.z};
        out.u = in.u;
        out.v = in.v;
    }
}
