// Mesh renderers that clip every face at a near plane in view space before projecting it, so
// that geometry around the viewer is cut where it crosses the plane instead of being mirrored.
//
// Each vertex is transformed once into the calling thread's scratch: its view position, its
// light, and, where it lies at z >= near and within the projection's range, its projected
// position and screen position exactly as the unclipped renderers compute them. A face whose
// three corners are such is culled and walked exactly as they walk it. Any other face is
// clipped as a polygon, in view space, at the near plane and at the four planes through the
// viewer that bound a guard band 8,000 pixels around the frame (which keeps every corner well
// inside the walker's range), then projected and drawn as a fan from its topmost corner. A
// shared edge is cut at the same point by both faces beside it: the cut is computed from the
// end that is kept, whatever the faces' orders. Every band does all of this for itself.
#include <algorithm>
#include <cmath>

#include "band_rows.h"
#include "gfx3d_depth_rows.h"
#include "gfx3d_scratch.h"
#include "gfx3d_transform_kernel.h"
#include "gfx3d_walker.h"
#include <marzipan/gfx3d.h>

using gfx3d_detail::attrs;
using gfx3d_detail::paint;
using gfx3d_detail::screen_box;
using gfx3d_detail::screen_pos;

namespace {

constexpr double kBand = 8000.0;  // pixels beyond the frame's sides that a clipped face may reach

// The two projections: Gouraud (twice the focal length, depth 2z) and flat.
enum class lens { gouraud, flat };

template <lens L>
vec3 project(const vec<double>& p) {
    if constexpr (L == lens::gouraud)
        return {2 * p.x / p.z, 1.0 + 2 * p.y / p.z, 2 * p.z};
    else
        return {p.x / p.z, 1.0 + p.y / p.z, p.z};
}

// Screen pixels per unit of x / z.
template <lens L>
constexpr double kFocal = L == lens::gouraud ? 360.0 : 180.0;

struct view_vertex {
    vec<double> view;  // view-space position
    gfx3d_tvertex tv;  // projected (used where plain), intensity, u, v
    screen_pos pos;    // where plain
    bool plain;        // at z >= near with a true screen position: drawn as it is
};

// A corner of a face being clipped: view position, light and texel coordinates.
struct clip_corner {
    vec<double> view;
    double intensity, u, v;
};

// Signed distance-like value of a view position from one of the clipping planes: kept where
// it is 0 or more.
template <lens L>
double plane_value(int plane, const vec<double>& p, double near) {
    constexpr double f = kFocal<L>;
    switch (plane) {
        case 0:
            return p.z - near;
        case 1:  // column >= -kBand
            return f * p.x + (kBand + 320.0) * p.z;
        case 2:  // column <= 639 + kBand
            return (kBand + 319.0) * p.z - f * p.x;
        case 3:  // row >= -kBand
            return (kBand + 140.0) * p.z - f * p.y;
        default:  // row <= 359 + kBand
            return f * p.y + (kBand + 219.0) * p.z;
    }
}

// The point where the edge from `in` (kept, value a) to `out` (dropped, value b) meets the
// plane, every value interpolated linearly in view space.
clip_corner cut(const clip_corner& in, double a, const clip_corner& out, double b) {
    const double t = a / (a - b);
    auto lerp = [t](double p, double q) { return p + t * (q - p); };
    return {{lerp(in.view.x, out.view.x), lerp(in.view.y, out.view.y), lerp(in.view.z, out.view.z)},
            lerp(in.intensity, out.intensity),
            lerp(in.u, out.u),
            lerp(in.v, out.v)};
}

// Nearest texel, halves up, within the int32 range.
int32_t nearest_texel(double x) {
    if (!(x > -2147483648.0)) return x != x ? 0 : INT32_MIN;
    if (!(x < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(std::floor(x + 0.5));
}

bool finite(const vec<double>& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A face that is not plain: clipped, projected and drawn as a fan. *box takes in every corner
// drawn.
template <attrs A, lens L>
void draw_clipped_face(uint32_t* dest, double* zbuffer, const paint& p, const view_vertex* vv,
                       const gfx3d_face& f, double near, screen_box* box) {
    const view_vertex* corners[3] = {&vv[f.a], &vv[f.b], &vv[f.c]};
    // A triangle clipped by five planes has at most eight corners.
    clip_corner polygon[9], clipped[9];
    int n = 0;
    for (const view_vertex* c : corners) {
        if (!finite(c->view)) return;
        polygon[n++] = {c->view, c->tv.intensity, double(c->tv.u), double(c->tv.v)};
    }
    for (int plane = 0; plane < 5 && n >= 3; plane++) {
        double value[9];
        bool all_kept = true;
        for (int k = 0; k < n; k++) {
            value[k] = plane_value<L>(plane, polygon[k].view, near);
            all_kept &= value[k] >= 0.0;
        }
        if (all_kept) continue;
        int m = 0;
        for (int k = 0; k < n; k++) {
            const int from = k == 0 ? n - 1 : k - 1;
            const bool from_kept = value[from] >= 0.0, to_kept = value[k] >= 0.0;
            if (to_kept) {
                if (!from_kept)
                    clipped[m++] = cut(polygon[k], value[k], polygon[from], value[from]);
                clipped[m++] = polygon[k];
            } else if (from_kept) {
                clipped[m++] = cut(polygon[from], value[from], polygon[k], value[k]);
            }
        }
        // Cut corners lie on the near plane, not a rounding error behind it.
        if (plane == 0)
            for (int k = 0; k < m; k++) clipped[k].view.z = std::max(clipped[k].view.z, near);
        std::copy(clipped, clipped + m, polygon);
        n = m;
    }
    if (n < 3) return;

    gfx3d_tvertex tv[9];
    screen_pos pos[9];
    int top = 0;
    for (int k = 0; k < n; k++) {
        tv[k] = {project<L>(polygon[k].view), polygon[k].intensity, nearest_texel(polygon[k].u),
                 nearest_texel(polygon[k].v)};
        pos[k] = gfx3d_detail::screen_position(tv[k].projected, p.first_row, p.end_row);
        box->add(pos[k].col, pos[k].row);
        if (pos[k].row < pos[top].row || (pos[k].row == pos[top].row && pos[k].col < pos[top].col))
            top = k;
    }
    for (int k = 1; k + 1 < n; k++)
        gfx3d_detail::walk_triangle<A>(dest, zbuffer, tv[top], tv[(top + k) % n],
                                       tv[(top + k + 1) % n], p);
}

// Lane k of a value of one or several lanes.
inline double lane(double v, uint32_t) {
    return v;
}
template <class T>
double lane(T v, uint32_t k) {
    return v[k];
}

// Vertices in[0 .. lanes) into view space, lit where A carries light and projected, as many at
// a time as T has lanes: the arithmetic of the unclipped transforms, lane by lane, without
// mirroring z. The projection of a vertex before the near plane is computed but never used;
// one at or beyond it is mapped to the screen too, and is plain when it has a true position
// there.
template <attrs A, lens L, class T>
void transform_lanes(const gfx3d_vertex* in, const double* m, const double* r, const vec3* light,
                     double near, const paint& paint, view_vertex* out, screen_box* box) {
    constexpr uint32_t kLanes = sizeof(T) / sizeof(double);
    double lanes[6][kLanes];
    for (uint32_t k = 0; k < kLanes; k++) {
        lanes[0][k] = in[k].position.x, lanes[1][k] = in[k].position.y;
        lanes[2][k] = in[k].position.z, lanes[3][k] = in[k].normal.x;
        lanes[4][k] = in[k].normal.y, lanes[5][k] = in[k].normal.z;
    }
    const vec<T> p = transform_point(
        vec<T>{as_lanes<T>(lanes[0]), as_lanes<T>(lanes[1]), as_lanes<T>(lanes[2])}, m);
    T d{};
    if constexpr (A != attrs::depth) {
        const vec<T> u =
            normalized(vec<T>{as_lanes<T>(lanes[3]), as_lanes<T>(lanes[4]), as_lanes<T>(lanes[5])});
        const vec<T> n{r[0] * u.x + r[1] * u.y + r[2] * u.z, r[3] * u.x + r[4] * u.y + r[5] * u.z,
                       r[6] * u.x + r[7] * u.y + r[8] * u.z};
        const vec3& l = *light;
        const vec<T> to_light = normalized(vec<T>{l.x - p.x * 0.125, l.y - p.y * 0.125, l.z - p.z});
        d = clamp_negative(n.x * to_light.x + n.y * to_light.y + n.z * to_light.z);
    }
    vec<T> q;
    if constexpr (L == lens::gouraud)
        q = {2 * p.x / p.z, 1.0 + 2 * p.y / p.z, 2 * p.z};
    else
        q = {p.x / p.z, 1.0 + p.y / p.z, p.z};
    for (uint32_t k = 0; k < kLanes; k++) {
        view_vertex& o = out[k];
        o.view = {lane(p.x, k), lane(p.y, k), lane(p.z, k)};
        o.tv = {{lane(q.x, k), lane(q.y, k), lane(q.z, k)}, lane(d, k), in[k].u, in[k].v};
        o.plain = false;
        if (!(o.view.z >= near)) continue;
        o.pos = gfx3d_detail::screen_position(o.tv.projected, paint.first_row, paint.end_row);
        o.plain = o.pos.col != gfx3d_detail::kNowhere;
        if (o.plain) box->add(o.pos.col, o.pos.row);
    }
}

// Every vertex, two at a time.
template <attrs A, lens L>
void transform(const gfx3d_mesh& mesh, const mat4* model, const mat3* normal, const vec3* light,
               double near, const paint& p, view_vertex* out, screen_box* box) {
    using f64x2 = double __attribute__((vector_size(16)));
    const double* r = normal ? normal->m : nullptr;
    const uint32_t count = mesh.vertex_count;
    uint32_t i = 0;
    for (; count - i >= 2; i += 2)
        transform_lanes<A, L, f64x2>(mesh.vertices + i, model->m, r, light, near, p, out + i, box);
    for (; i < count; i++)
        transform_lanes<A, L, double>(mesh.vertices + i, model->m, r, light, near, p, out + i, box);
}

bool drawable(const gfx3d_mesh& mesh, double near) {
    return mesh.vertices && mesh.transformed_vertices && mesh.faces && mesh.face_count > 0 &&
           mesh.vertex_count > 0 && std::isfinite(near) && near > 0.0;
}

template <attrs A, lens L>
void draw_mesh_clipped(uint32_t* dest, double* zbuffer, const gfx3d_mesh& mesh, const mat4* model,
                       const mat3* normal, const vec3* light, double near, const paint& p) {
    view_vertex* vv = gfx3d_detail::thread_scratch<view_vertex>(mesh.vertex_count);
    if (!vv) return;
    screen_box box;
    transform<A, L>(mesh, model, normal, light, near, p, vv, &box);
    const uint32_t n = mesh.vertex_count;
    // A block of faces at a time: first the list, in face order, of those to draw (plain faces
    // facing away are dropped without a branch, since which they are depends on the data), then
    // each drawn, plain ones as the unclipped renderers draw them.
    constexpr uint32_t kBlock = 256;
    uint32_t listed[kBlock];
    for (uint32_t first = 0; first < mesh.face_count; first += kBlock) {
        const uint32_t end = std::min(mesh.face_count, first + kBlock);
        uint32_t length = 0;
        for (uint32_t j = first; j < end; j++) {
            const gfx3d_face f = mesh.faces[j];
            const bool inside = (f.a < n) & (f.b < n) & (f.c < n);
            const view_vertex &a = vv[inside ? f.a : 0], &b = vv[inside ? f.b : 0],
                              &c = vv[inside ? f.c : 0];
            const bool plain = a.plain & b.plain & c.plain;
            listed[length] = j;
            length += inside & (!plain | !gfx3d_detail::is_back_face(a.tv.projected, b.tv.projected,
                                                                     c.tv.projected));
        }
        for (uint32_t k = 0; k < length; k++) {
            const gfx3d_face& f = mesh.faces[listed[k]];
            const view_vertex &a = vv[f.a], &b = vv[f.b], &c = vv[f.c];
            if (a.plain & b.plain & c.plain)
                gfx3d_detail::walk_front_face<A>(
                    dest, zbuffer, gfx3d_detail::corner_at(a.tv, a.pos),
                    gfx3d_detail::corner_at(b.tv, b.pos), gfx3d_detail::corner_at(c.tv, c.pos), p);
            else
                draw_clipped_face<A, L>(dest, zbuffer, p, vv, f, near, &box);
        }
    }
    if (gfx3d_detail::depth_rows* d = gfx3d_detail::tracked_rows(zbuffer))
        mark_written(d, box.col_lo, box.col_hi, box.row_lo, box.row_hi, p.first_row, p.end_row);
}

paint on_band_rows(uint32_t colour, const shade_table* shades, const gfx_image* texture) {
    const auto rows = gfx_band_detail::band_rows();
    return {colour, shades, texture, rows.first, rows.end};
}

}  // namespace

void gfx3d_gouraud_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                                const mat3* normal, vec3 light, uint32_t colour, double near) {
    if (!dest || !zbuffer || !model || !normal || !drawable(mesh, near)) return;
    const shade_table shades(colour);
    draw_mesh_clipped<attrs::light, lens::gouraud>(dest, zbuffer, mesh, model, normal, &light, near,
                                                   on_band_rows(colour, &shades, nullptr));
}

void gfx3d_gouraud_tex_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh,
                                    const mat4* model, const mat3* normal, vec3 light,
                                    double near) {
    const gfx_image& t = mesh.texture;
    if (!dest || !zbuffer || !model || !normal || !drawable(mesh, near) || !t.data ||
        t.width <= 0 || t.height <= 0)
        return;
    draw_mesh_clipped<attrs::texel, lens::gouraud>(dest, zbuffer, mesh, model, normal, &light, near,
                                                   on_band_rows(0, nullptr, &mesh.texture));
}

void gfx3d_flat_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                             uint32_t colour, double near) {
    if (!dest || !zbuffer || !model || !drawable(mesh, near)) return;
    draw_mesh_clipped<attrs::depth, lens::flat>(dest, zbuffer, mesh, model, nullptr, nullptr, near,
                                                on_band_rows(colour, nullptr, nullptr));
}
