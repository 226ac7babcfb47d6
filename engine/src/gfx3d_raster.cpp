// Flat, Gouraud and textured triangles and meshes: thin instances of the one triangle walker.
// Everything is drawn on the rows of the calling thread's band (by default the whole frame).
#include <algorithm>
#include <climits>
#include <cstring>

#include "band_rows.h"
#include "band_shared.h"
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
        gfx3d_detail::screen_positions(tv, n, pos, p.first_row, p.end_row);
        return;
    }
    gfx3d_detail::screen_box box;
    gfx3d_detail::screen_positions<true>(tv, n, pos, p.first_row, p.end_row, &box);
    mark_written(d, box.col_lo, box.col_hi, box.row_lo, box.row_hi, p.first_row, p.end_row);
}

// The front faces of faces[0..count-1] (tv: the n transformed vertices) that reach(ia, ib, ic)
// accepts, in face order: each is copied to front[], and their number is returned. A face with
// an index outside the mesh is dropped (its tests then read vertex 0 instead). The back-face
// test has no branch: which faces are culled depends on the data and would be mispredicted.
// reach does branch: the faces of a mesh that lie in one band come in runs.
template <class Reach>
uint32_t front_faces(const gfx3d_tvertex* tv, uint32_t n, const gfx3d_face* faces, uint32_t count,
                     gfx3d_face* front, Reach reach) {
    uint32_t length = 0;
    for (uint32_t j = 0; j < count; j++) {
        const gfx3d_face f = faces[j];
        const bool inside = (f.a < n) & (f.b < n) & (f.c < n);
        const uint32_t ia = inside ? f.a : 0, ib = inside ? f.b : 0, ic = inside ? f.c : 0;
        if (!reach(ia, ib, ic)) continue;
        front[length] = f;
        length += inside & !is_back_face(tv[ia].projected, tv[ib].projected, tv[ic].projected);
    }
    return length;
}

// Draws faces[0..count-1] in stored order, a block at a time: copies of the block's front faces
// that reach(ia, ib, ic) accepts are listed first, then drawn with corner(index).
template <attrs A, class Reach, class Corner>
void walk_faces(uint32_t* dest, double* zbuffer, const gfx3d_tvertex* tv, uint32_t n,
                const gfx3d_face* faces, uint32_t count, const paint& p, Reach reach,
                Corner corner) {
    constexpr uint32_t kBlock = 256;
    gfx3d_face front[kBlock];
    for (uint32_t first = 0; first < count; first += kBlock) {
        const uint32_t listed =
            front_faces(tv, n, faces + first, std::min(count - first, kBlock), front, reach);
        for (uint32_t k = 0; k < listed; k++) {
            const gfx3d_face& f = front[k];
            walk_front_face<A>(dest, zbuffer, corner(f.a), corner(f.b), corner(f.c), p);
        }
    }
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

// ---- Meshes drawn by several bands ----------------------------------------------------------
// The bands of a run share a mesh's preparation: its transform and screen positions, a few
// hundred vertices at a time. Each band then culls and walks, in face order, the faces that
// reach it: a face's corner rows say which bands it reaches before any other part of its
// vertices is read. Culling in every band, rather than once in a list that the bands share,
// keeps each band's reads to its own faces' vertices and saves a wait for the list; where a
// line that another core wrote costs far more to read than the back-face test, as on many
// virtual machines, that is faster. Which band a corner lies in, and on which sides of the
// band's rows, follows from its row as the band reads it, so nothing per band is stored.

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

mesh_call describe(attrs kind, const gfx3d_mesh& mesh, const double* zbuffer, const mat4* model,
                   const mat3* normal, const vec3* light, uint32_t colour) {
    mesh_call c;
    std::memset(&c, 0, sizeof c);  // padding included, for the comparison
    c.vertices = mesh.vertices;
    c.faces = mesh.faces;
    c.zbuffer = zbuffer;
    c.vertex_count = mesh.vertex_count;
    c.face_count = mesh.face_count;
    c.kind = static_cast<uint32_t>(kind);
    c.colour = colour;
    std::memcpy(c.model, model->m, sizeof c.model);
    if (normal) std::memcpy(c.normal, normal->m, sizeof c.normal);
    if (light) c.light[0] = light->x, c.light[1] = light->y, c.light[2] = light->z;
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
    screen_pos* pos;                  // on the frame's rows
    gfx3d_detail::screen_box* boxes;  // per vertex unit
};

template <class T>
T* carve(unsigned char*& at, size_t count) {
    T* p = reinterpret_cast<T*>(at);
    at += (count * sizeof(T) + 63) & ~size_t{63};
    return p;
}

// Lays out the shared results in memory of the run; null when there is none to be had.
shared_mesh* lay_out(const mesh_call& call) {
    const uint32_t n = call.vertex_count;
    const uint32_t vertex_units = (n + kVertexUnit - 1) / kVertexUnit;
    auto rounded = [](size_t bytes) { return (bytes + 63) & ~size_t{63}; };
    const size_t bytes = rounded(sizeof(shared_mesh)) + rounded(n * sizeof(gfx3d_tvertex)) +
                         rounded(n * sizeof(screen_pos)) +
                         rounded(vertex_units * sizeof(gfx3d_detail::screen_box));
    auto* at = static_cast<unsigned char*>(gfx_band_detail::run_allocate(bytes));
    if (!at) return nullptr;
    shared_mesh* s = carve<shared_mesh>(at, 1);
    s->call = call;
    s->vertex_units = vertex_units;
    s->tv = carve<gfx3d_tvertex>(at, n);
    s->pos = carve<screen_pos>(at, n);
    s->boxes = carve<gfx3d_detail::screen_box>(at, vertex_units);
    return s;
}

// Transforms and maps vertices unit * kVertexUnit onward, noting their box of screen positions.
template <class Transform>
void prepare_vertices(shared_mesh* s, uint32_t unit, Transform& transform) {
    const uint32_t first = unit * kVertexUnit;
    const uint32_t count = std::min(kVertexUnit, s->call.vertex_count - first);
    gfx3d_mesh part{};
    part.vertex_count = count;
    part.vertices = const_cast<gfx3d_vertex*>(s->call.vertices) + first;
    part.transformed_vertices = s->tv + first;
    transform(&part);
    gfx3d_detail::screen_box box;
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

// Draws the mesh from shared preparation; false when this band is to prepare it alone.
template <attrs A, class Transform>
bool draw_shared(uint32_t* dest, double* zbuffer, const paint& p, const mesh_call& call,
                 Transform& transform) {
    using namespace gfx_band_detail;
    shared_call* shared = next_shared_call();
    if (!shared) return false;
    if (prepare_or_wait(shared)) {
        shared->data = lay_out(call);
        publish(shared, shared->data != nullptr);
    }
    if (shared->state.load(std::memory_order_acquire) != call_ready) return false;
    auto* s = static_cast<shared_mesh*>(shared->data);
    if (std::memcmp(&s->call, &call, sizeof call) != 0) return false;

    share_units(shared, s->vertex_units,
                [&](uint32_t unit) { prepare_vertices(s, unit, transform); });

    gfx3d_detail::screen_box box;
    for (uint32_t u = 0; u < s->vertex_units; u++) box.add(s->boxes[u]);
    if (depth_rows* d = gfx3d_detail::tracked_rows(zbuffer))
        mark_written(d, box.col_lo, box.col_hi, box.row_lo, box.row_hi, p.first_row, p.end_row);
    const band_reach reach(p);
    if (!reach(box.row_lo, box.row_hi)) return true;  // every vertex lies above or below the band

    const gfx3d_tvertex* tv = s->tv;
    const screen_pos* pos = s->pos;
    walk_faces<A>(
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

// A mesh transformed by `transform` (a function of a gfx3d_mesh*, which transforms its
// vertex_count vertices into its transformed_vertices), then drawn face by face.
template <attrs A, class Transform>
void draw_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const paint& p,
               const mesh_call& call, Transform transform) {
    if (mesh.vertex_count == 0) return;  // every face has an index outside the mesh
    if (gfx_band_detail::shared_with_other_bands()) {
        if (draw_shared<A>(dest, zbuffer, p, call, transform)) return;
        mesh.transformed_vertices = gfx3d_detail::thread_scratch<gfx3d_tvertex>(mesh.vertex_count);
        if (!mesh.transformed_vertices) return;
    }
    transform(&mesh);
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
    const mesh_call call = describe(attrs::light, mesh, zbuffer, model, normal, &light, colour);
    draw_mesh<attrs::light>(dest, zbuffer, mesh, p, call, [&](gfx3d_mesh* m) {
        gfx3d_transform_vertices_gouraud(m, model, normal, &light);
    });
}

void gfx3d_gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                            const mat3* normal, vec3 light) {
    if (!dest || !zbuffer || !model || !normal || !drawable(mesh) || !has_pixels(&mesh.texture))
        return;
    const paint p = on_band_rows(0, nullptr, &mesh.texture);
    const mesh_call call = describe(attrs::texel, mesh, zbuffer, model, normal, &light, 0);
    draw_mesh<attrs::texel>(dest, zbuffer, mesh, p, call, [&](gfx3d_mesh* m) {
        gfx3d_transform_vertices_gouraud(m, model, normal, &light);
    });
}

void gfx3d_flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                     uint32_t colour) {
    if (!dest || !zbuffer || !model || !drawable(mesh)) return;
    const paint p = on_band_rows(colour, nullptr, nullptr);
    const mesh_call call = describe(attrs::depth, mesh, zbuffer, model, nullptr, nullptr, colour);
    draw_mesh<attrs::depth>(dest, zbuffer, mesh, p, call,
                            [&](gfx3d_mesh* m) { gfx3d_transform_vertices_flat(m, model); });
}
