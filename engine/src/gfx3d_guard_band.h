// Triangles too large for one 16.16 row walk, drawn through it in pieces.
//
// Corners within +-32,767 pixels can lie up to 65,534 pixels apart, while an edge step holds a
// column difference of at most 32,767. Such a triangle is clipped to a guard band, a rectangle
// reaching 16,000 pixels beyond the frame on every side, which always fits; the clipped polygon
// is drawn as a fan of triangles from its topmost corner, each walked like any other triangle.
//
// No gap opens between the pieces: every edge the fan adds starts at the fan's corner, which is
// the first corner of both triangles beside it, so both walk it from the same start with the
// same step. (A walk lags one row only along the edge below its middle corner, and in a fan
// that is always an edge of the polygon.) The guard band's own edges lie far outside the frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "gfx3d_walker.h"

namespace gfx3d_detail {

constexpr int32_t kGuardBand = 16000;
constexpr int32_t kGuardLeft = -kGuardBand, kGuardRight = GFX_WIDTH - 1 + kGuardBand;
constexpr int32_t kGuardTop = -kGuardBand, kGuardBottom = GFX_HEIGHT - 1 + kGuardBand;
static_assert(kGuardRight - kGuardLeft <= kSpanLimit && kGuardBottom - kGuardTop <= kSpanLimit);

// A corner of the clipped polygon: its screen position and the values it carries (depth,
// light, texel coordinates; projected x and y are not used).
struct guard_corner {
    int32_t col, row;
    gfx3d_tvertex v;
};

// One edge of the guard band: the side of the line col = at (vertical) or row = at that is kept.
struct guard_edge {
    bool vertical;
    int32_t at;
    bool keep_greater;
};

inline int32_t guard_coordinate(const guard_corner& c, bool vertical) {
    return vertical ? c.col : c.row;
}

// Nearest whole number, halves up. Only for values between two int32 values.
inline int32_t guard_round(double x) {
    return static_cast<int32_t>(std::floor(x + 0.5));
}

// Where the edge p-q crosses the guard band's edge: on it exactly, the other coordinate rounded to
// the nearest pixel, the values interpolated along the edge. The ends are taken in one order, so
// that two triangles sharing the edge cut it at the same point.
inline guard_corner guard_cut(guard_corner p, guard_corner q, const guard_edge& e) {
    if (q.col < p.col || (q.col == p.col && q.row < p.row)) std::swap(p, q);
    const double from = guard_coordinate(p, e.vertical), to = guard_coordinate(q, e.vertical);
    const double t = (e.at - from) / (to - from);
    auto lerp = [t](double a, double b) { return a + t * (b - a); };
    guard_corner c;
    c.col = e.vertical ? e.at : guard_round(lerp(p.col, q.col));
    c.row = e.vertical ? guard_round(lerp(p.row, q.row)) : e.at;
    c.v.projected = {0.0, 0.0, lerp(p.v.projected.z, q.v.projected.z)};
    c.v.intensity = lerp(p.v.intensity, q.v.intensity);
    c.v.u = guard_round(lerp(p.v.u, q.v.u));
    c.v.v = guard_round(lerp(p.v.v, q.v.v));
    return c;
}

// The part of the polygon in[0..n) on the kept side of e, corners in the same order (one
// Sutherland-Hodgman step). Returns the new count, at most n + 1.
inline int guard_clip(const guard_corner* in, int n, guard_corner* out, const guard_edge& e) {
    auto kept = [&e](const guard_corner& c) {
        const int32_t k = guard_coordinate(c, e.vertical);
        return e.keep_greater ? k >= e.at : k <= e.at;
    };
    int m = 0;
    for (int k = 0; k < n; k++) {
        const guard_corner& from = in[k == 0 ? n - 1 : k - 1];
        const guard_corner& to = in[k];
        if (kept(to)) {
            if (!kept(from)) out[m++] = guard_cut(from, to, e);
            out[m++] = to;
        } else if (kept(from)) {
            out[m++] = guard_cut(from, to, e);
        }
    }
    return m;
}

// The sides are judged against the painted rows, as screen_position judges them.
inline screen_corner guard_screen_corner(const guard_corner& c, const paint& p) {
    const uint32_t outside = (c.col < 0) * off_left | (c.col >= GFX_WIDTH) * off_right |
                             (c.row < p.first_row) * off_top | (c.row >= p.end_row) * off_bottom;
    return {c.col, c.row, outside, &c.v};
}

// The walker's answer to a triangle beyond one walk's range, corners in row order. A corner
// without a true position (placed at kNowhere) leaves nothing to draw.
template <attrs A>
[[gnu::noinline, gnu::cold]] void walk_in_guard_band(uint32_t* dest, double* zbuffer,
                                                     const gfx3d_tvertex* v0,
                                                     const gfx3d_tvertex* v1,
                                                     const gfx3d_tvertex* v2, const paint& p) {
    // A triangle clipped by four lines has at most seven corners.
    guard_corner polygon[8], clipped[8];
    int n = 0;
    for (const gfx3d_tvertex* v : {v0, v1, v2}) {
        const screen_pos at = screen_position(v->projected, p.first_row, p.end_row);
        if (at.col < -kSpanLimit || at.row < -kSpanLimit) return;
        polygon[n++] = {at.col, at.row, *v};
    }
    n = guard_clip(polygon, n, clipped, {true, kGuardLeft, true});
    n = guard_clip(clipped, n, polygon, {true, kGuardRight, false});
    n = guard_clip(polygon, n, clipped, {false, kGuardTop, true});
    n = guard_clip(clipped, n, polygon, {false, kGuardBottom, false});
    if (n < 3) return;

    // The fan's corner: the topmost, the leftmost of two, so that the walker takes it as the
    // first corner of every piece.
    int top = 0;
    for (int k = 1; k < n; k++)
        if (polygon[k].row < polygon[top].row ||
            (polygon[k].row == polygon[top].row && polygon[k].col < polygon[top].col))
            top = k;
    const screen_corner apex = guard_screen_corner(polygon[top], p);
    for (int k = 1; k + 1 < n; k++)
        walk_front_face<A>(dest, zbuffer, apex, guard_screen_corner(polygon[(top + k) % n], p),
                           guard_screen_corner(polygon[(top + k + 1) % n], p), p);
}

}  // namespace gfx3d_detail
