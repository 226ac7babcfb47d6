// Meshes drawn by several bands at once: the bands of a run share a mesh's preparation. Private
// to the renderer.
//
// The first band to reach a mesh call lays out its shared results in memory of the run; every
// band then transforms and maps to the screen units of a few hundred vertices until none is
// left (band_shared.h). Each band then culls and walks, in face order, the faces that reach
// it: a face's corner rows say which bands it reaches before any other part of its vertices is
// read. Culling in every band, rather than once in a list that the bands share, keeps each
// band's reads to its own faces' vertices and saves a wait for the list; where a line that
// another core wrote costs far more to read than the back-face test, as on many virtual
// machines, that is faster. Which band a corner lies in, and on which sides of the band's rows,
// follows from its row as the band reads it, so nothing per band is stored.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>

#include "band_shared.h"
#include "gfx3d_depth_rows.h"
#include "gfx3d_face_walk.h"

namespace gfx_band_detail {

using gfx3d_detail::attrs;
using gfx3d_detail::mesh_inputs;
using gfx3d_detail::paint;
using gfx3d_detail::screen_box;
using gfx3d_detail::screen_pos;

// Everything a mesh draw depends on, compared whole by the bands that share it: a band whose
// call differs prepares its own.
struct mesh_call {
    const gfx3d_vertex* vertices;
    const gfx3d_face* faces;
    const double* zbuffer;
    uint32_t vertex_count, face_count;
    uint32_t kind;
    uint32_t colour;
    double model[16], normal[9], light[3];
    const uint8_t* texture;
    int32_t texture_width, texture_height;
};

inline mesh_call describe(attrs kind, const gfx3d_mesh& mesh, const double* zbuffer,
                          const mesh_inputs& in) {
    mesh_call c;
    std::memset(&c, 0, sizeof c);  // padding included, for the comparison
    c.vertices = mesh.vertices;
    c.faces = mesh.faces;
    c.zbuffer = zbuffer;
    c.vertex_count = mesh.vertex_count;
    c.face_count = mesh.face_count;
    c.kind = static_cast<uint32_t>(kind);
    c.colour = in.colour;
    std::memcpy(c.model, in.model->m, sizeof c.model);
    if (in.normal) std::memcpy(c.normal, in.normal->m, sizeof c.normal);
    if (in.light) c.light[0] = in.light->x, c.light[1] = in.light->y, c.light[2] = in.light->z;
    c.texture = kind == attrs::texel ? mesh.texture.data : nullptr;
    c.texture_width = mesh.texture.width;
    c.texture_height = mesh.texture.height;
    return c;
}

constexpr uint32_t kVertexUnit = 512;

struct shared_mesh {
    mesh_call call;
    uint32_t vertex_units;
    gfx3d_tvertex* tv;
    screen_pos* pos;    // on the frame's rows
    screen_box* boxes;  // per vertex unit
};

template <class T>
T* carve(unsigned char*& at, size_t count) {
    T* p = reinterpret_cast<T*>(at);
    at += (count * sizeof(T) + 63) & ~size_t{63};
    return p;
}

// Lays out the shared results in memory of the run; null when there is none to be had.
inline shared_mesh* lay_out(const mesh_call& call) {
    const uint32_t n = call.vertex_count;
    const uint32_t vertex_units = (n + kVertexUnit - 1) / kVertexUnit;
    auto rounded = [](size_t bytes) { return (bytes + 63) & ~size_t{63}; };
    const size_t bytes = rounded(sizeof(shared_mesh)) + rounded(n * sizeof(gfx3d_tvertex)) +
                         rounded(n * sizeof(screen_pos)) +
                         rounded(vertex_units * sizeof(screen_box));
    auto* at = static_cast<unsigned char*>(run_allocate(bytes));
    if (!at) return nullptr;
    shared_mesh* s = carve<shared_mesh>(at, 1);
    s->call = call;
    s->vertex_units = vertex_units;
    s->tv = carve<gfx3d_tvertex>(at, n);
    s->pos = carve<screen_pos>(at, n);
    s->boxes = carve<screen_box>(at, vertex_units);
    return s;
}

// Transforms and maps vertices unit * kVertexUnit onward, noting their box of screen positions.
template <attrs A>
void prepare_vertices(shared_mesh* s, uint32_t unit, const mesh_inputs& in) {
    const uint32_t first = unit * kVertexUnit;
    const uint32_t count = std::min(kVertexUnit, s->call.vertex_count - first);
    gfx3d_mesh part{};
    part.vertex_count = count;
    part.vertices = const_cast<gfx3d_vertex*>(s->call.vertices) + first;
    part.transformed_vertices = s->tv + first;
    gfx3d_detail::transform_mesh<A>(&part, in);
    screen_box box;
    gfx3d_detail::screen_positions<true>(s->tv + first, count, s->pos + first, 0, GFX_HEIGHT, &box);
    s->boxes[unit] = box;
}

// Whether corners whose rows run from `lowest` to `highest` reach the calling band: the lowest
// lies above the band's end and the highest on or below its first row. Rows above the frame
// count as the first band's, rows below it as the last band's.
struct band_reach {
    int32_t top, end;
    explicit band_reach(const paint& p) {
        const gfx_band band = gfx_band_current();
        top = band.index == 0 ? INT32_MIN : p.first_row;
        end = band.index == band.count - 1 ? INT32_MAX : p.end_row;
    }
    bool operator()(int32_t lowest, int32_t highest) const {
        return (lowest < end) & (highest >= top);
    }
};

// Draws the mesh (whose vertex_count is above 0) from the bands' shared preparation; false when
// the calling band is to prepare it alone.
template <attrs A>
bool draw_shared_mesh(uint32_t* dest, double* zbuffer, const gfx3d_mesh& mesh, const paint& p,
                      const mesh_inputs& in) {
    shared_call* shared = next_shared_call();
    if (!shared) return false;
    const mesh_call call = describe(A, mesh, zbuffer, in);
    if (prepare_or_wait(shared)) {
        shared->data = lay_out(call);
        publish(shared, shared->data != nullptr);
    }
    if (shared->state.load(std::memory_order_acquire) != call_ready) return false;
    auto* s = static_cast<shared_mesh*>(shared->data);
    if (std::memcmp(&s->call, &call, sizeof call) != 0) return false;

    share_units(shared, s->vertex_units, [&](uint32_t unit) { prepare_vertices<A>(s, unit, in); });

    screen_box box;
    for (uint32_t u = 0; u < s->vertex_units; u++) box.add(s->boxes[u]);
    if (gfx3d_detail::depth_rows* d = gfx3d_detail::tracked_rows(zbuffer))
        mark_written(d, box.col_lo, box.col_hi, box.row_lo, box.row_hi, p.first_row, p.end_row);
    const band_reach reach(p);
    if (!reach(box.row_lo, box.row_hi)) return true;  // every vertex lies above or below the band

    const gfx3d_tvertex* tv = s->tv;
    const screen_pos* pos = s->pos;
    gfx3d_detail::walk_faces<A>(
        dest, zbuffer, tv, s->call.vertex_count, s->call.faces, s->call.face_count, p,
        [&](uint32_t ia, uint32_t ib, uint32_t ic) {
            const int32_t ra = pos[ia].row, rb = pos[ib].row, rc = pos[ic].row;
            return reach(std::min({ra, rb, rc}), std::max({ra, rb, rc}));
        },
        [&](uint32_t i) {
            using namespace gfx3d_detail;
            const screen_pos at = pos[i];
            const uint32_t outside = (at.outside & (off_left | off_right)) |
                                     (at.row < p.first_row) * off_top |
                                     (at.row >= p.end_row) * off_bottom;
            return screen_corner{at.col, at.row, outside, &tv[i]};
        });
    return true;
}

}  // namespace gfx_band_detail
