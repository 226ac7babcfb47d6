// Flat, Gouraud and textured triangles and meshes: thin instances of the one triangle walker.
// Everything is drawn on the rows of the calling thread's band (by default the whole frame).
#include <algorithm>
#include <climits>

#include "band_rows.h"
#include "gfx3d_depth_rows.h"
#include "gfx3d_scratch.h"
#include "gfx3d_walker.h"
#include <marzipan/gfx3d.h>

using gfx3d_detail::attrs;
using gfx3d_detail::corner_at;
using gfx3d_detail::corner_of;
using gfx3d_detail::depth_rows;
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

// The paint, on the calling thread's band.
paint on_band_rows(uint32_t colour, const shade_table* shades, const gfx_image* texture) {
    const auto rows = gfx_band_detail::band_rows();
    return {colour, shades, texture, rows.first, rows.end};
}

// A tracked depth buffer learns which of its rows and columns a triangle may write: those
// between its corners.
void mark_triangle(double* zbuffer, const vec3& a, const vec3& b, const vec3& c, const paint& p) {
    depth_rows* d = gfx3d_detail::tracked_rows(zbuffer);
    if (!d) return;
    const screen_pos pa = screen_position(a, p.first_row, p.end_row),
                     pb = screen_position(b, p.first_row, p.end_row),
                     pc = screen_position(c, p.first_row, p.end_row);
    mark_written(d, std::min({pa.col, pb.col, pc.col}), std::max({pa.col, pb.col, pc.col}),
                 std::min({pa.row, pb.row, pc.row}), std::max({pa.row, pb.row, pc.row}),
                 p.first_row, p.end_row);
}

// Screen positions of every vertex. A tracked depth buffer learns the box around them, which
// holds every pixel the mesh's faces can reach.
void map_vertices(const gfx3d_tvertex* tv, uint32_t n, screen_pos* pos, double* zbuffer,
                  const paint& p) {
    depth_rows* d = gfx3d_detail::tracked_rows(zbuffer);
    if (!d) {
        for (uint32_t i = 0; i < n; i++)
            pos[i] = screen_position(tv[i].projected, p.first_row, p.end_row);
        return;
    }
    int32_t col_lo = INT32_MAX, col_hi = INT32_MIN, row_lo = INT32_MAX, row_hi = INT32_MIN;
    for (uint32_t i = 0; i < n; i++) {
        const screen_pos s = screen_position(tv[i].projected, p.first_row, p.end_row);
        pos[i] = s;
        col_lo = std::min(col_lo, s.col);
        col_hi = std::max(col_hi, s.col);
        row_lo = std::min(row_lo, s.row);
        row_hi = std::max(row_hi, s.row);
    }
    mark_written(d, col_lo, col_hi, row_lo, row_hi, p.first_row, p.end_row);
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
    screen_pos* pos = gfx3d_detail::thread_scratch<screen_pos>(n);
    if (!pos) {  // no room for the positions: each corner is mapped as its face is drawn
        if (depth_rows* d = gfx3d_detail::tracked_rows(zbuffer))
            mark_written(d, 0, GFX_WIDTH - 1, p.first_row, p.end_row - 1, p.first_row, p.end_row);
        for (uint32_t j = 0; j < mesh.face_count; j++) {
            const gfx3d_face& f = mesh.faces[j];
            if (f.a < n && f.b < n && f.c < n)
                walk_triangle<A>(dest, zbuffer, tv[f.a], tv[f.b], tv[f.c], p);
        }
        return;
    }
    map_vertices(tv, n, pos, zbuffer, p);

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
    const paint p = on_band_rows(colour, &shades, nullptr);
    mark_triangle(zbuffer, a.projected, b.projected, c.projected, p);
    walk_triangle<attrs::light>(dest, zbuffer, a, b, c, p);
}

void gfx3d_gouraud_tex_tri(uint32_t* dest, double* zbuffer, const gfx_image* texture,
                           gfx3d_tvertex a, gfx3d_tvertex b, gfx3d_tvertex c) {
    if (!has_pixels(texture)) return;
    const paint p = on_band_rows(0, nullptr, texture);
    mark_triangle(zbuffer, a.projected, b.projected, c.projected, p);
    walk_triangle<attrs::texel>(dest, zbuffer, a, b, c, p);
}

void gfx3d_flat_tri(uint32_t* dest, double* zbuffer, vec3 a, vec3 b, vec3 c, uint32_t colour) {
    const paint p = on_band_rows(colour, nullptr, nullptr);
    mark_triangle(zbuffer, a, b, c, p);
    walk_triangle<attrs::depth>(dest, zbuffer, corner_of(a), corner_of(b), corner_of(c), p);
}

// Each mesh renderer transforms into the record's own transformed_vertices, or into scratch of
// the calling thread while other bands draw the same mesh (gfx3d_scratch.h).

void gfx3d_gouraud_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                        const mat3* normal, vec3 light, uint32_t colour) {
    if (!drawable(mesh)) return;
    mesh.transformed_vertices = gfx3d_detail::transform_target(mesh);
    if (!mesh.transformed_vertices) return;
    gfx3d_transform_vertices_gouraud(&mesh, model, normal, &light);
    const shade_table shades(colour);
    draw_faces<attrs::light>(dest, zbuffer, mesh, on_band_rows(colour, &shades, nullptr));
}

void gfx3d_gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                            const mat3* normal, vec3 light) {
    if (!drawable(mesh) || !has_pixels(&mesh.texture)) return;
    mesh.transformed_vertices = gfx3d_detail::transform_target(mesh);
    if (!mesh.transformed_vertices) return;
    gfx3d_transform_vertices_gouraud(&mesh, model, normal, &light);
    draw_faces<attrs::texel>(dest, zbuffer, mesh, on_band_rows(0, nullptr, &mesh.texture));
}

void gfx3d_flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                     uint32_t colour) {
    if (!drawable(mesh)) return;
    mesh.transformed_vertices = gfx3d_detail::transform_target(mesh);
    if (!mesh.transformed_vertices) return;
    gfx3d_transform_vertices_flat(&mesh, model);
    draw_faces<attrs::depth>(dest, zbuffer, mesh, on_band_rows(colour, nullptr, nullptr));
}
