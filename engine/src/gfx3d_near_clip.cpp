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
    gfx3d_tvertex tv;  // projected (valid where plain), intensity, u, v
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

// Every vertex into view space, lit where A carries light, projected where it is plain.
template <attrs A, lens L>
void transform(const gfx3d_mesh& mesh, const mat4* model, const mat3* normal, const vec3* light,
               double near, const paint& p, view_vertex* out, screen_box* box) {
    const double* m = model->m;
    for (uint32_t i = 0; i < mesh.vertex_count; i++) {
        const gfx3d_vertex& in = mesh.vertices[i];
        view_vertex& o = out[i];
        // The arithmetic of the unclipped transforms, without mirroring z.
        o.view = transform_point(single(in.position), m);
        o.tv.intensity = 0.0;
        if constexpr (A != attrs::depth) {
            const double* r = normal->m;
            const vec<double> u = normalized(single(in.normal));
            const vec<double> n{r[0] * u.x + r[1] * u.y + r[2] * u.z,
                                r[3] * u.x + r[4] * u.y + r[5] * u.z,
                                r[6] * u.x + r[7] * u.y + r[8] * u.z};
            const vec3& l = *light;
            const vec<double> to_light = normalized(
                vec<double>{l.x - o.view.x * 0.125, l.y - o.view.y * 0.125, l.z - o.view.z});
            o.tv.intensity = clamp_negative(n.x * to_light.x + n.y * to_light.y + n.z * to_light.z);
        }
        o.tv.u = in.u;
        o.tv.v = in.v;
        o.plain = false;
        if (o.view.z >= near) {
            o.tv.projected = project<L>(o.view);
            o.pos = gfx3d_detail::screen_position(o.tv.projected, p.first_row, p.end_row);
            o.plain = o.pos.col != gfx3d_detail::kNowhere;
            if (o.plain) box->add(o.pos.col, o.pos.row);
        }
    }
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
    for (uint32_t j = 0; j < mesh.face_count; j++) {
        const gfx3d_face f = mesh.faces[j];
        if (f.a >= n || f.b >= n || f.c >= n) continue;
        const view_vertex &a = vv[f.a], &b = vv[f.b], &c = vv[f.c];
        if (a.plain && b.plain && c.plain) {
            if (gfx3d_detail::is_back_face(a.tv.projected, b.tv.projected, c.tv.projected))
                continue;
            gfx3d_detail::walk_front_face<A>(dest, zbuffer, gfx3d_detail::corner_at(a.tv, a.pos),
                                             gfx3d_detail::corner_at(b.tv, b.pos),
                                             gfx3d_detail::corner_at(c.tv, c.pos), p);
        } else {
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
    if (!drawable(mesh, near)) return;
    const shade_table shades(colour);
    draw_mesh_clipped<attrs::light, lens::gouraud>(dest, zbuffer, mesh, model, normal, &light, near,
                                                   on_band_rows(colour, &shades, nullptr));
}

void gfx3d_gouraud_tex_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh,
                                    const mat4* model, const mat3* normal, vec3 light,
                                    double near) {
    const gfx_image& t = mesh.texture;
    if (!drawable(mesh, near) || !t.data || t.width <= 0 || t.height <= 0) return;
    draw_mesh_clipped<attrs::texel, lens::gouraud>(dest, zbuffer, mesh, model, normal, &light, near,
                                                   on_band_rows(0, nullptr, &mesh.texture));
}

void gfx3d_flat_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                             uint32_t colour, double near) {
    if (!drawable(mesh, near)) return;
    draw_mesh_clipped<attrs::depth, lens::flat>(dest, zbuffer, mesh, model, nullptr, nullptr, near,
                                                on_band_rows(colour, nullptr, nullptr));
}
