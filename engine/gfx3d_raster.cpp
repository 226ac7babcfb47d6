// Flat, Gouraud and textured triangles and meshes: thin instances of the one triangle walker.
#include <algorithm>

#include "gfx3d.h"
#include "gfx3d_walker.h"

using gfx3d_detail::attrs;
using gfx3d_detail::corner_of;
using gfx3d_detail::is_back_face;
using gfx3d_detail::walk_front_face;
using gfx3d_detail::walk_triangle;

namespace {

bool has_pixels(const gfx_image* t) {
    return t && t->data && t->width > 0 && t->height > 0;
}

// Faces in stored order, a block at a time: the block's front faces are listed first and then
// drawn. The listing has no branch per face, since which faces are culled is data-dependent and
// would be mispredicted. A face whose index lies outside the mesh is skipped (its back-face test
// reads vertex 0 instead, and the face is dropped whatever the result).
template <class DrawFrontFace>
void draw_faces(const gfx3d_mesh& mesh, DrawFrontFace draw) {
    const gfx3d_tvertex* tv = mesh.transformed_vertices;
    const uint32_t n = mesh.vertex_count;
    if (n == 0) return;
    constexpr uint32_t kBlock = 256;
    uint32_t front[kBlock];
    for (uint32_t first = 0; first < mesh.face_count; first += kBlock) {
        const uint32_t end = first + std::min(mesh.face_count - first, kBlock);
        uint32_t count = 0;
        for (uint32_t j = first; j < end; j++) {
            const gfx3d_face& f = mesh.faces[j];
            const bool inside = (f.a < n) & (f.b < n) & (f.c < n);
            const vec3& a = tv[inside ? f.a : 0].projected;
            const vec3& b = tv[inside ? f.b : 0].projected;
            const vec3& c = tv[inside ? f.c : 0].projected;
            front[count] = j;
            count += inside & !is_back_face(a, b, c);
        }
        for (uint32_t k = 0; k < count; k++) {
            const gfx3d_face& f = mesh.faces[front[k]];
            draw(tv[f.a], tv[f.b], tv[f.c]);
        }
    }
}

bool drawable(const gfx3d_mesh& mesh) {
    return mesh.vertices && mesh.transformed_vertices && mesh.faces && mesh.face_count > 0;
}

}  // namespace

void gfx3d_gouraud_tri(uint32_t* dest, double* zbuffer, gfx3d_tvertex a, gfx3d_tvertex b,
                       gfx3d_tvertex c, uint32_t colour) {
    const shade_table shades(colour);
    walk_triangle<attrs::light>(dest, zbuffer, a, b, c, {colour, &shades, nullptr});
}

void gfx3d_gouraud_tex_tri(uint32_t* dest, double* zbuffer, const gfx_image* texture,
                           gfx3d_tvertex a, gfx3d_tvertex b, gfx3d_tvertex c) {
    if (!has_pixels(texture)) return;
    walk_triangle<attrs::texel>(dest, zbuffer, a, b, c, {0, nullptr, texture});
}

void gfx3d_flat_tri(uint32_t* dest, double* zbuffer, vec3 a, vec3 b, vec3 c, uint32_t colour) {
    walk_triangle<attrs::depth>(dest, zbuffer, corner_of(a), corner_of(b), corner_of(c),
                                {colour, nullptr, nullptr});
}

void gfx3d_gouraud_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                        const mat3* normal, vec3 light, uint32_t colour) {
    if (!drawable(mesh)) return;
    gfx3d_transform_vertices_gouraud(&mesh, model, normal, &light);
    const shade_table shades(colour);
    draw_faces(mesh, [&](const gfx3d_tvertex& a, const gfx3d_tvertex& b, const gfx3d_tvertex& c) {
        walk_front_face<attrs::light>(dest, zbuffer, a, b, c, {colour, &shades, nullptr});
    });
}

void gfx3d_gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                            const mat3* normal, vec3 light) {
    if (!drawable(mesh) || !has_pixels(&mesh.texture)) return;
    gfx3d_transform_vertices_gouraud(&mesh, model, normal, &light);
    draw_faces(mesh, [&](const gfx3d_tvertex& a, const gfx3d_tvertex& b, const gfx3d_tvertex& c) {
        walk_front_face<attrs::texel>(dest, zbuffer, a, b, c, {0, nullptr, &mesh.texture});
    });
}

void gfx3d_flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                     uint32_t colour) {
    if (!drawable(mesh)) return;
    gfx3d_transform_vertices_flat(&mesh, model);
    draw_faces(mesh, [&](const gfx3d_tvertex& a, const gfx3d_tvertex& b, const gfx3d_tvertex& c) {
        walk_front_face<attrs::depth>(dest, zbuffer, a, b, c, {colour, nullptr, nullptr});
    });
}
