// Flat, Gouraud and textured triangles and meshes: thin instances of the one triangle walker.
#include <algorithm>
#include <memory>
#include <new>

#include <marzipan/gfx3d.h>
#include "gfx3d_walker.h"

using gfx3d_detail::attrs;
using gfx3d_detail::corner_at;
using gfx3d_detail::corner_of;
using gfx3d_detail::is_back_face;
using gfx3d_detail::paint;
using gfx3d_detail::screen_pos;
using gfx3d_detail::screen_position;
using gfx3d_detail::walk_front_face;
using gfx3d_detail::walk_triangle;

namespace {

bool has_pixels(const gfx_image* t) {
    return t && t->data && t->width > 0 && t->height > 0;
}

// Screen positions of a mesh's vertices, kept from draw to draw so that drawing allocates only
// when a mesh has more vertices than any before it. Null when that allocation fails.
screen_pos* position_scratch(uint32_t count) {
    thread_local std::unique_ptr<screen_pos[]> positions;
    thread_local uint32_t capacity = 0;
    if (count > capacity) {
        positions.reset(new (std::nothrow) screen_pos[count]);
        capacity = positions ? count : 0;
    }
    return positions.get();
}

// Faces in stored order. Each vertex is mapped to the screen once, not once per face that
// uses it. Then a block of faces at a time, copies of the block's drawable faces are listed first
// and drawn after: the listing has no branch per face, since which faces are culled is
// data-dependent and would be mispredicted. A face is dropped when it faces away or when an
// index lies outside the mesh (its test then reads vertex 0 instead).
template <attrs A>
void draw_faces(uint32_t* dest, double* zbuffer, const gfx3d_mesh& mesh, const paint& p) {
    const gfx3d_tvertex* tv = mesh.transformed_vertices;
    const uint32_t n = mesh.vertex_count;
    if (n == 0) return;
    screen_pos* pos = position_scratch(n);
    if (!pos) {  // no room for the positions: each corner is mapped as its face is drawn
        for (uint32_t j = 0; j < mesh.face_count; j++) {
            const gfx3d_face& f = mesh.faces[j];
            if (f.a < n && f.b < n && f.c < n)
                walk_triangle<A>(dest, zbuffer, tv[f.a], tv[f.b], tv[f.c], p);
        }
        return;
    }
    for (uint32_t i = 0; i < n; i++) pos[i] = screen_position(tv[i].projected);

    constexpr uint32_t kBlock = 256;
    gfx3d_face front[kBlock];
    for (uint32_t first = 0; first < mesh.face_count; first += kBlock) {
        const uint32_t end = first + std::min(mesh.face_count - first, kBlock);
        uint32_t count = 0;
        for (uint32_t j = first; j < end; j++) {
            const gfx3d_face& f = mesh.faces[j];
            const bool inside = (f.a < n) & (f.b < n) & (f.c < n);
            const uint32_t ia = inside ? f.a : 0, ib = inside ? f.b : 0, ic = inside ? f.c : 0;
            front[count] = f;
            count += inside & !is_back_face(tv[ia].projected, tv[ib].projected, tv[ic].projected);
        }
        for (uint32_t k = 0; k < count; k++) {
            const gfx3d_face& f = front[k];
            walk_front_face<A>(dest, zbuffer, corner_at(tv[f.a], pos[f.a]),
                               corner_at(tv[f.b], pos[f.b]), corner_at(tv[f.c], pos[f.c]), p);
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
    draw_faces<attrs::light>(dest, zbuffer, mesh, {colour, &shades, nullptr});
}

void gfx3d_gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                            const mat3* normal, vec3 light) {
    if (!drawable(mesh) || !has_pixels(&mesh.texture)) return;
    gfx3d_transform_vertices_gouraud(&mesh, model, normal, &light);
    draw_faces<attrs::texel>(dest, zbuffer, mesh, {0, nullptr, &mesh.texture});
}

void gfx3d_flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                     uint32_t colour) {
    if (!drawable(mesh)) return;
    gfx3d_transform_vertices_flat(&mesh, model);
    draw_faces<attrs::depth>(dest, zbuffer, mesh, {colour, nullptr, nullptr});
}
