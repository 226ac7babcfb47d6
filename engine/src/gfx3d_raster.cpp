// Flat, Gouraud and textured triangles and meshes: thin instances of the one triangle walker.
// Everything is drawn on the rows of the calling thread's band (by default the whole frame).
#include <algorithm>

#include "band_meshes.h"
#include "band_rows.h"
#include "gfx3d_depth_rows.h"
#include "gfx3d_face_walk.h"
#include "gfx3d_scratch.h"
#include "gfx3d_walker.h"
#include <marzipan/gfx3d.h>

using gfx3d_detail::attrs;
using gfx3d_detail::corner_at;
using gfx3d_detail::corner_of;
using gfx3d_detail::depth_rows;
using gfx3d_detail::mesh_inputs;
using gfx3d_detail::paint;
using gfx3d_detail::screen_pos;
using gfx3d_detail::screen_position;
using gfx3d_detail::walk_faces;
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
        gfx3d_detail::screen_positions(tv, n, pos, p.first_row, p.end_row);
        return;
    }
    gfx3d_detail::screen_box box;
    gfx3d_detail::screen_positions<true>(tv, n, pos, p.first_row, p.end_row, &box);
    mark_written(d, box.col_lo, box.col_hi, box.row_lo, box.row_hi, p.first_row, p.end_row);
}

// Faces in stored order. Each vertex is mapped to the screen once, not once per face that
// uses it.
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
    walk_faces<A>(
        dest, zbuffer, tv, n, mesh.faces, mesh.face_count, p,
        [](uint32_t, uint32_t, uint32_t) { return true; },
        [&](uint32_t i) { return corner_at(tv[i], pos[i]); });
}

bool drawable(const gfx3d_mesh& mesh) {
    return mesh.vertices && mesh.transformed_vertices && mesh.faces && mesh.face_count > 0;
}

// A mesh transformed by the transform of A, then drawn face by face. While other bands draw the
// same calls, the bands share the transform (band_meshes.h); a band whose sharing fails
// transforms into scratch of its own thread.
template <attrs A>
void draw_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const paint& p,
               const mesh_inputs& in) {
    if (mesh.vertex_count == 0) return;  // every face has an index outside the mesh
    if (gfx_band_detail::shared_with_other_bands()) {
        if (gfx_band_detail::draw_shared_mesh<A>(dest, zbuffer, mesh, p, in)) return;
        mesh.transformed_vertices = gfx3d_detail::thread_scratch<gfx3d_tvertex>(mesh.vertex_count);
        if (!mesh.transformed_vertices) return;
    }
    gfx3d_detail::transform_mesh<A>(&mesh, in);
    draw_faces<A>(dest, zbuffer, mesh, p);
}

}  // namespace

void gfx3d_gouraud_tri(uint32_t* dest, double* zbuffer, gfx3d_tvertex a, gfx3d_tvertex b,
                       gfx3d_tvertex c, uint32_t colour) {
    if (!dest || !zbuffer) return;
    const shade_table shades(colour);
    const paint p = on_band_rows(colour, &shades, nullptr);
    mark_triangle(zbuffer, a.projected, b.projected, c.projected, p);
    walk_triangle<attrs::light>(dest, zbuffer, a, b, c, p);
}

void gfx3d_gouraud_tex_tri(uint32_t* dest, double* zbuffer, const gfx_image* texture,
                           gfx3d_tvertex a, gfx3d_tvertex b, gfx3d_tvertex c) {
    if (!dest || !zbuffer || !has_pixels(texture)) return;
    const paint p = on_band_rows(0, nullptr, texture);
    mark_triangle(zbuffer, a.projected, b.projected, c.projected, p);
    walk_triangle<attrs::texel>(dest, zbuffer, a, b, c, p);
}

void gfx3d_flat_tri(uint32_t* dest, double* zbuffer, vec3 a, vec3 b, vec3 c, uint32_t colour) {
    if (!dest || !zbuffer) return;
    const paint p = on_band_rows(colour, nullptr, nullptr);
    mark_triangle(zbuffer, a, b, c, p);
    walk_triangle<attrs::depth>(dest, zbuffer, corner_of(a), corner_of(b), corner_of(c), p);
}

// The mesh renderers: transform, then draw the faces. Outside a draw of several bands (and for
// a band whose shared preparation fails) the transform goes to the record's own
// transformed_vertices or to scratch of the calling thread (gfx3d_scratch.h).

void gfx3d_gouraud_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                        const mat3* normal, vec3 light, uint32_t colour) {
    if (!dest || !zbuffer || !model || !normal || !drawable(mesh)) return;
    const shade_table shades(colour);
    const paint p = on_band_rows(colour, &shades, nullptr);
    draw_mesh<attrs::light>(dest, zbuffer, mesh, p, {model, normal, &light, colour});
}

void gfx3d_gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                            const mat3* normal, vec3 light) {
    if (!dest || !zbuffer || !model || !normal || !drawable(mesh) || !has_pixels(&mesh.texture))
        return;
    const paint p = on_band_rows(0, nullptr, &mesh.texture);
    draw_mesh<attrs::texel>(dest, zbuffer, mesh, p, {model, normal, &light, 0});
}

void gfx3d_flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                     uint32_t colour) {
    if (!dest || !zbuffer || !model || !drawable(mesh)) return;
    const paint p = on_band_rows(colour, nullptr, nullptr);
    draw_mesh<attrs::depth>(dest, zbuffer, mesh, p, {model, nullptr, nullptr, colour});
}
