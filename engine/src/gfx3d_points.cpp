// Point meshes and the streaming starfield: every vertex drawn as a dot that grows as it nears.
#include <cmath>

#include "gfx3d_scratch.h"
#include "gfx3d_screen.h"
#include <marzipan/bands.h>
#include <marzipan/gfx3d.h>

namespace {

// The flat transform with every vertex first slid time/1000 units along model z and wrapped into
// one unit (fmod keeps the dividend's sign: [0, 1) or (-1, 0]).
void gfx3d_transform_vertices_starfield(gfx3d_mesh* mesh, const mat4* model, uint32_t time) {
    const double shift = double(time) / 1000.0;
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const gfx3d_vertex& in = mesh->vertices[i];
        const vec3 p = {in.position.x, in.position.y, std::fmod(in.position.z + shift, 1.0)};
        const vec3 q = mat4_mul_vec3(p, model);
        gfx3d_tvertex& out = mesh->transformed_vertices[i];
        out.projected = {q.x / q.z, 1.0 + q.y / q.z, q.z};
        out.u = in.u;
        out.v = in.v;
    }
}

// One dot per transformed vertex, in order: a disc of radius 8/depth around the vertex's pixel,
// drawn when that pixel's stored depth is greater. The depth buffer is only read.
void draw_dots_now(uint32_t* dest, const double* zbuffer, const gfx3d_mesh& mesh, uint32_t colour) {
    if (!mesh.transformed_vertices) return;  // no scratch for this band
    for (uint32_t i = 0; i < mesh.vertex_count; i++) {
        const vec3 p = mesh.transformed_vertices[i].projected;
        // Depth first (NaN fails): a vertex at depth 0 has no finite screen position.
        if (!(p.z > 0.5)) continue;
        const double column = gfx3d_detail::screen_column(p.x);
        const double row = gfx3d_detail::screen_row(p.y);
        // Truncation toward zero lands in 0..639 exactly when -1 < column < 640 (NaN fails).
        if (!(column > -1.0 && column < GFX_WIDTH && row > -1.0 && row < GFX_HEIGHT)) continue;
        const int x = int(column), y = int(row);
        if (!(zbuffer[y * GFX_WIDTH + x] > p.z)) continue;
        gfx_fillcircle(dest, x, y, int(8.0 / p.z), colour);  // depth > 0.5: radius 0..15
    }
}

// A dot's depth test reads the pixel under its centre, which may lie in another band: all bands
// wait until every band has drawn what comes before, and again until every band has read what
// it needs, before anything after is drawn. Every band waits, even one that draws nothing.
// Outside a banded draw the waits return at once.
void draw_dots(uint32_t* dest, const double* zbuffer, const gfx3d_mesh& mesh, uint32_t colour) {
    gfx_band_sync();
    draw_dots_now(dest, zbuffer, mesh, colour);
    gfx_band_sync();
}

bool has_vertices(const gfx3d_mesh& mesh) {
    return mesh.vertex_count > 0 && mesh.vertices != nullptr &&
           mesh.transformed_vertices != nullptr;
}

}  // namespace

// Both transform into the record's transformed_vertices, or into scratch of the calling thread
// while other bands draw the same mesh.

void gfx3d_point_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                      uint32_t colour) {
    if (!dest || !zbuffer || !model || !has_vertices(mesh)) return;
    mesh.transformed_vertices = gfx3d_detail::transform_target(mesh);
    if (mesh.transformed_vertices) gfx3d_transform_vertices_flat(&mesh, model);
    draw_dots(dest, zbuffer, mesh, colour);
}

void gfx3d_point_mesh_starfield(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                                uint32_t colour, uint32_t time) {
    if (!dest || !zbuffer || !model || !has_vertices(mesh)) return;
    mesh.transformed_vertices = gfx3d_detail::transform_target(mesh);
    if (mesh.transformed_vertices) gfx3d_transform_vertices_starfield(&mesh, model, time);
    draw_dots(dest, zbuffer, mesh, colour);
}
