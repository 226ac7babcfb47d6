// The renderer written the plain way, step for step as the rasterizers are defined: the
// reference that the optimised engine must match bit for bit. Test-only.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "fixed16.h"
#include "gfx3d_span.h"
#include <marzipan/gfx3d.h>

namespace reference {

// The 16.16 helpers and the pixel arithmetic (light scale, channel shading) are the engine's
// own; the steps, spans and walker below are the plain ones.
using ::fx_add, ::fx_floor, ::fx_from_int, ::fx_sub, ::trunc_to_int, ::light_scale, ::shade;

// The colour stored whole, alpha byte included.
inline void blitfill(uint32_t* dest, double* zbuffer, int32_t start, int32_t count, double z_left,
                     double z_right, uint32_t colour) {
    const double z_step = (z_right - z_left) / count;
    double z = z_left;
    for (int32_t k = start; k < start + count; k++) {
        if (zbuffer[k] > z) {
            dest[k] = colour;
            zbuffer[k] = z;
        }
        z += z_step;
    }
}

// Colour scaled per channel by h = light_scale(intensity): channel * h >> 8, alpha 0.
inline void blitfill_gouraud(uint32_t* dest, double* zbuffer, int32_t start, int32_t count,
                             double z_left, double z_right, double i_left, double i_right,
                             uint32_t colour) {
    const double z_step = (z_right - z_left) / count;
    const double i_step = (i_right - i_left) / count;
    const uint32_t r = colour >> 24, g = (colour >> 16) & 0xFF, b = (colour >> 8) & 0xFF;
    double z = z_left, i = i_left;
    for (int32_t k = start; k < start + count; k++) {
        if (zbuffer[k] > z) {
            dest[k] = shade(r, g, b, light_scale(i));
            zbuffer[k] = z;
        }
        z += z_step;
        i += i_step;
    }
}

// Texel at row v >> 16, column u >> 16 (u, v in 16.16, stepping by integer division), each
// clamped into the texture, scaled like blitfill_gouraud; the texel's alpha is not used.
// The texture must have pixels (data not null, width and height above 0).
inline void blitfill_tex(uint32_t* dest, double* zbuffer, const gfx_image* texture, int32_t start,
                         int32_t count, double z_left, double z_right, double i_left,
                         double i_right, int32_t u_left, int32_t u_right, int32_t v_left,
                         int32_t v_right) {
    const double z_step = (z_right - z_left) / count;
    const double i_step = (i_right - i_left) / count;
    const int32_t u_step = fx_sub(u_right, u_left) / count;
    const int32_t v_step = fx_sub(v_right, v_left) / count;
    const int32_t last_col = texture->width - 1, last_row = texture->height - 1;
    double z = z_left, i = i_left;
    int32_t u = u_left, v = v_left;
    for (int32_t k = start; k < start + count; k++) {
        if (zbuffer[k] > z) {
            int32_t col = fx_floor(u), row = fx_floor(v);
            col = col < 0 ? 0 : col > last_col ? last_col : col;
            row = row < 0 ? 0 : row > last_row ? last_row : row;
            const uint8_t* t =
                texture->data + 4 * (static_cast<int64_t>(row) * texture->width + col);
            dest[k] = shade(t[0], t[1], t[2], light_scale(i));
            zbuffer[k] = z;
        }
        z += z_step;
        i += i_step;
        u = fx_add(u, u_step);
        v = fx_add(v, v_step);
    }
}
enum class attrs { depth, light, texel };

// What a span is painted with: a colour (flat, Gouraud) or a texture (textured).
struct paint {
    uint32_t colour;
    const gfx_image* texture;
};

// A corner as the setup sees it: projected coordinates and the attributes it carries.
struct corner {
    double x, y, z, i;
    int32_t u, v;
};

inline corner corner_of(const gfx3d_tvertex& t) {
    return {t.projected.x, t.projected.y, t.projected.z, t.intensity, t.u, t.v};
}
inline corner corner_of(const vec3& p) {
    return {p.x, p.y, p.z, 0.0, 0, 0};
}

// A running edge, or the step of one: x, u, v in 16.16, depth and intensity in double.
// Attributes outside the set are carried but never read, and compile away.
struct edge {
    int32_t x;
    double z, i;
    int32_t u, v;
};

// A corner on the screen.
struct screen_corner {
    int32_t col, row;
    double z, i;
    int32_t u, v;
};

// Columns and rows beyond this do not fit 16.16 (nor do their differences).
constexpr double kScreenLimit = 32767.0;

// Screen column 320 + 180 x and row 320 - 180 y, truncated toward zero. False when a
// coordinate is not finite or lies beyond the 16.16 range: such a corner has no screen position.
inline bool map_to_screen(const corner& c, screen_corner* out) {
    const double col = 320.0 + c.x * 180.0;
    const double row = 320.0 - c.y * 180.0;
    if (!(col >= -kScreenLimit && col <= kScreenLimit && row >= -kScreenLimit &&
          row <= kScreenLimit && std::isfinite(c.z)))
        return false;
    *out = {trunc_to_int(col), trunc_to_int(row), c.z, c.i, c.u, c.v};
    return true;
}

inline bool within_limit(int32_t a, int32_t b) {
    const int32_t d = a - b;  // both within +-32,767: cannot overflow
    return d >= -32767 && d <= 32767;
}

template <attrs A>
edge start_at(const screen_corner& c) {
    edge e{fx_from_int(c.col), c.z, 0.0, 0, 0};
    if constexpr (A != attrs::depth) e.i = c.i;
    if constexpr (A == attrs::texel) {
        e.u = fx_from_int(c.u);
        e.v = fx_from_int(c.v);
    }
    return e;
}

// The per-row step from p to q over `height` rows; a zero height keeps the undivided difference.
template <attrs A>
edge step_between(const screen_corner& p, const screen_corner& q, int32_t height) {
    edge s{fx_from_int(q.col - p.col), q.z - p.z, 0.0, 0, 0};
    if constexpr (A != attrs::depth) s.i = q.i - p.i;
    if constexpr (A == attrs::texel) {
        s.u = fx_from_int(
            static_cast<int32_t>(static_cast<uint32_t>(q.u) - static_cast<uint32_t>(p.u)));
        s.v = fx_from_int(
            static_cast<int32_t>(static_cast<uint32_t>(q.v) - static_cast<uint32_t>(p.v)));
    }
    if (height > 0) {
        s.x /= height;
        s.z /= height;
        if constexpr (A != attrs::depth) s.i /= height;
        if constexpr (A == attrs::texel) {
            s.u /= height;
            s.v /= height;
        }
    }
    return s;
}

template <attrs A>
void advance(edge* e, const edge& s) {
    e->x = fx_add(e->x, s.x);
    e->z += s.z;
    if constexpr (A != attrs::depth) e->i += s.i;
    if constexpr (A == attrs::texel) {
        e->u = fx_add(e->u, s.u);
        e->v = fx_add(e->v, s.v);
    }
}

template <attrs A>
void fill_span(uint32_t* dest, double* zbuffer, const paint& p, int32_t start, int32_t count,
               const edge& l, const edge& r) {
    if constexpr (A == attrs::depth)
        reference::blitfill(dest, zbuffer, start, count, l.z, r.z, p.colour);
    else if constexpr (A == attrs::light)
        reference::blitfill_gouraud(dest, zbuffer, start, count, l.z, r.z, l.i, r.i, p.colour);
    else
        reference::blitfill_tex(dest, zbuffer, p.texture, start, count, l.z, r.z, l.i, r.i, l.u,
                                r.u, l.v, r.v);
}

// One triangle already on the screen: sorted by row and walked row by row.
template <attrs A>
void walk_screen(uint32_t* dest, double* zbuffer, screen_corner v0, screen_corner v1,
                 screen_corner v2, const paint& p) {
    if (v0.row > v1.row) std::swap(v0, v1);
    if (v0.row > v2.row) std::swap(v0, v2);
    if (v1.row > v2.row) std::swap(v1, v2);
    if (v0.row == v1.row && v0.col > v1.col) std::swap(v0, v1);  // flat top: V0 on the left

    const int32_t y0 = v0.row, y1 = v1.row, y2 = v2.row;
    const edge step02 = step_between<A>(v0, v2, y2 - y0);
    const edge step01 = step_between<A>(v0, v1, y1 - y0);
    const edge step12 = step_between<A>(v1, v2, y2 - y1);

    edge long_edge = start_at<A>(v0);
    edge short_edge = long_edge;
    const bool long_is_left = step02.x < step01.x;
    int32_t offset = y0 * GFX_WIDTH;

    for (int32_t y = y0;; y++) {
        const edge& l = long_is_left ? long_edge : short_edge;
        const edge& r = long_is_left ? short_edge : long_edge;
        int32_t left = fx_floor(l.x);
        int32_t right = fx_floor(r.x);
        if (y >= 0 && y < GFX_HEIGHT && left < GFX_WIDTH && right >= 0) {
            if (left < 0) left = 0;
            if (right > GFX_WIDTH - 1) right = GFX_WIDTH - 1;
            // The span keeps the edges' unclipped depth, light and texel values.
            if (right >= left)
                fill_span<A>(dest, zbuffer, p, offset + left, right - left + 1, l, r);
        }
        // The steps past the last row would never be read (and could leave the 16.16 range).
        if (y == y2) break;
        advance<A>(&long_edge, step02);
        // The short side takes V1 exactly only after row y1 has been drawn.
        if (y < y1)
            advance<A>(&short_edge, step01);
        else if (y == y1)
            short_edge = start_at<A>(v1);
        else
            advance<A>(&short_edge, step12);
        offset += GFX_WIDTH;
    }
}

// ---- Big triangles: clipped to the guard band, drawn as a fan ----------------------------------

constexpr int32_t kGuardLeft = -16000, kGuardRight = 639 + 16000;
constexpr int32_t kGuardTop = -16000, kGuardBottom = 359 + 16000;

inline int32_t nearest(double x) {
    return static_cast<int32_t>(std::floor(x + 0.5));
}

// Where p-q crosses the column `at` (vertical) or the row `at`, from the end with the smaller
// column (then row).
inline screen_corner cut(screen_corner p, screen_corner q, bool vertical, int32_t at) {
    if (q.col < p.col || (q.col == p.col && q.row < p.row)) std::swap(p, q);
    const double from = vertical ? p.col : p.row;
    const double to = vertical ? q.col : q.row;
    const double t = (at - from) / (to - from);
    auto lerp = [t](double a, double b) { return a + t * (b - a); };
    screen_corner c;
    c.col = vertical ? at : nearest(lerp(p.col, q.col));
    c.row = vertical ? nearest(lerp(p.row, q.row)) : at;
    c.z = lerp(p.z, q.z);
    c.i = lerp(p.i, q.i);
    c.u = nearest(lerp(p.u, q.u));
    c.v = nearest(lerp(p.v, q.v));
    return c;
}

// Sutherland-Hodgman against one edge of the guard band.
inline std::vector<screen_corner> clip(const std::vector<screen_corner>& in, bool vertical,
                                       int32_t at, bool keep_greater) {
    auto kept = [&](const screen_corner& c) {
        const int32_t k = vertical ? c.col : c.row;
        return keep_greater ? k >= at : k <= at;
    };
    std::vector<screen_corner> out;
    for (size_t k = 0; k < in.size(); k++) {
        const screen_corner& from = in[(k + in.size() - 1) % in.size()];
        const screen_corner& to = in[k];
        if (kept(to) && !kept(from)) out.push_back(cut(from, to, vertical, at));
        if (kept(to)) out.push_back(to);
        if (!kept(to) && kept(from)) out.push_back(cut(from, to, vertical, at));
    }
    return out;
}

template <attrs A>
void walk_big(uint32_t* dest, double* zbuffer, const screen_corner& v0, const screen_corner& v1,
              const screen_corner& v2, const paint& p) {
    std::vector<screen_corner> polygon = {v0, v1, v2};
    polygon = clip(polygon, true, kGuardLeft, true);
    polygon = clip(polygon, true, kGuardRight, false);
    polygon = clip(polygon, false, kGuardTop, true);
    polygon = clip(polygon, false, kGuardBottom, false);
    if (polygon.size() < 3) return;
    size_t top = 0;
    for (size_t k = 1; k < polygon.size(); k++)
        if (polygon[k].row < polygon[top].row ||
            (polygon[k].row == polygon[top].row && polygon[k].col < polygon[top].col))
            top = k;
    const size_t n = polygon.size();
    for (size_t k = 1; k + 1 < n; k++)
        walk_screen<A>(dest, zbuffer, polygon[top], polygon[(top + k) % n],
                       polygon[(top + k + 1) % n], p);
}

template <attrs A>
void walk_triangle(uint32_t* dest, double* zbuffer, const corner& a, const corner& b,
                   const corner& c, const paint& p) {
    // Back faces: corners running counter-clockwise on screen. Zero and NaN go on.
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cross > 0) return;

    // Guard before any fixed-point work: every column, row and difference must fit 16.16.
    screen_corner v0, v1, v2;
    if (!map_to_screen(a, &v0) || !map_to_screen(b, &v1) || !map_to_screen(c, &v2)) return;
    if (within_limit(v0.col, v1.col) && within_limit(v0.col, v2.col) &&
        within_limit(v1.col, v2.col) && within_limit(v0.row, v1.row) &&
        within_limit(v0.row, v2.row) && within_limit(v1.row, v2.row)) {
        walk_screen<A>(dest, zbuffer, v0, v1, v2, p);
        return;
    }
    // Too big for one walk: the guard band clips it, from the corners in row order.
    if (v0.row > v1.row) std::swap(v0, v1);
    if (v0.row > v2.row) std::swap(v0, v2);
    if (v1.row > v2.row) std::swap(v1, v2);
    if (v0.row == v1.row && v0.col > v1.col) std::swap(v0, v1);
    walk_big<A>(dest, zbuffer, v0, v1, v2, p);
}

inline void transform_gouraud(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                              const vec3* light) {
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const gfx3d_vertex& in = mesh->vertices[i];
        vec3 p = mat4_mul_vec3(in.position, model);
        const vec3 n = mat3_mul_vec3(vec3_normalize(in.normal), normal);
        if (p.z < 0) p.z = -p.z;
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

inline void transform_flat(gfx3d_mesh* mesh, const mat4* model) {
    for (uint32_t i = 0; i < mesh->vertex_count; i++) {
        const gfx3d_vertex& in = mesh->vertices[i];
        const vec3 p = mat4_mul_vec3(in.position, model);
        gfx3d_tvertex& out = mesh->transformed_vertices[i];
        out.projected = {p.x / p.z, 1.0 + p.y / p.z, p.z};
        out.u = in.u;
        out.v = in.v;
    }
}

inline void gouraud_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                         const mat3* normal, vec3 light, uint32_t colour) {
    transform_gouraud(&mesh, model, normal, &light);
    for (uint32_t j = 0; j < mesh.face_count; j++) {
        const gfx3d_face& f = mesh.faces[j];
        const gfx3d_tvertex* t = mesh.transformed_vertices;
        walk_triangle<attrs::light>(dest, zbuffer, corner_of(t[f.a]), corner_of(t[f.b]),
                                    corner_of(t[f.c]), {colour, nullptr});
    }
}

inline void gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                             const mat3* normal, vec3 light) {
    transform_gouraud(&mesh, model, normal, &light);
    for (uint32_t j = 0; j < mesh.face_count; j++) {
        const gfx3d_face& f = mesh.faces[j];
        const gfx3d_tvertex* t = mesh.transformed_vertices;
        walk_triangle<attrs::texel>(dest, zbuffer, corner_of(t[f.a]), corner_of(t[f.b]),
                                    corner_of(t[f.c]), {0, &mesh.texture});
    }
}

inline void flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                      uint32_t colour) {
    transform_flat(&mesh, model);
    for (uint32_t j = 0; j < mesh.face_count; j++) {
        const gfx3d_face& f = mesh.faces[j];
        const gfx3d_tvertex* t = mesh.transformed_vertices;
        walk_triangle<attrs::depth>(dest, zbuffer, corner_of(t[f.a]), corner_of(t[f.b]),
                                    corner_of(t[f.c]), {colour, nullptr});
    }
}

}  // namespace reference
