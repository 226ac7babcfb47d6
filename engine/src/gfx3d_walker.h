// The one triangle walker behind the flat, Gouraud and textured rasterizers.
//
// walk_triangle<A> culls, maps to the screen, sorts by row and walks the rows with two edges
// (the mesh loops cull and map each vertex once themselves, then call walk_front_face<A>),
// carrying the attribute set A: depth (flat), depth and intensity (Gouraud), or depth,
// intensity and texel coordinates (textured). Depth and intensity are doubles divided as
// doubles; x, u and v are 16.16 values divided as integers (truncation toward zero).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fixed16.h"
#include "gfx3d_screen.h"
#include "gfx3d_span.h"
#include <marzipan/gfx3d.h>

namespace gfx3d_detail {

enum class attrs { depth, light, texel };

// What a span is painted with: a colour (flat), the colour at every light (Gouraud) or a
// texture (textured); and the frame rows first_row .. end_row - 1 it may be painted on (the
// calling thread's band, by default the whole frame).
struct paint {
    uint32_t colour;
    const shade_table* shades;
    const gfx_image* texture;
    int32_t first_row = 0;
    int32_t end_row = GFX_HEIGHT;
};

// A running edge, or the step of one: x, u, v in 16.16, depth and intensity in double.
// Attributes outside the set are carried but never read, and compile away.
struct edge {
    int32_t x;
    double z, i;
    int32_t u, v;
};

// Columns and rows beyond this do not fit 16.16 (nor do their differences).
constexpr double kScreenLimit = 32767.0;
constexpr int32_t kSpanLimit = 32767;

// Where a projected vertex lies on the screen (gfx3d_screen.h), truncated toward zero, and on
// which sides of the drawn area (the frame's columns, the band's
// rows) it lies outside it.
struct screen_pos {
    int32_t col, row;
    uint32_t outside;  // the off_* sides
};
enum : uint32_t { off_left = 1, off_right = 2, off_top = 4, off_bottom = 8 };

// A vertex with a coordinate (depth included) that is not finite or lies beyond the 16.16 range
// has no true position. It is placed here, so far up and left that every triangle that uses it
// fails the walker's range test, and is then dropped rather than clipped.
constexpr int32_t kNowhere = -(1 << 20);

// NaN fails every comparison, and z - z is 0 only when z is finite.
inline screen_pos screen_position(const vec3& p, int32_t first_row, int32_t end_row) {
    const double col = screen_column(p.x);
    const double row = screen_row(p.y);
    const bool fits = (col >= -kScreenLimit) & (col <= kScreenLimit) & (row >= -kScreenLimit) &
                      (row <= kScreenLimit) & (p.z - p.z == 0.0);
    const int32_t c = fits ? trunc_to_int(col) : kNowhere;
    const int32_t r = fits ? trunc_to_int(row) : kNowhere;
    const uint32_t outside = (c < 0) * off_left | (c >= GFX_WIDTH) * off_right |
                             (r < first_row) * off_top | (r >= end_row) * off_bottom;
    return {c, r, outside};
}

// The box around screen positions: their lowest and highest column and row.
struct screen_box {
    int32_t col_lo = INT32_MAX, col_hi = INT32_MIN, row_lo = INT32_MAX, row_hi = INT32_MIN;
    void add(int32_t col, int32_t row) {
        col_lo = std::min(col_lo, col);
        col_hi = std::max(col_hi, col);
        row_lo = std::min(row_lo, row);
        row_hi = std::max(row_hi, row);
    }
    void add(const screen_box& b) {
        col_lo = std::min(col_lo, b.col_lo);
        col_hi = std::max(col_hi, b.col_hi);
        row_lo = std::min(row_lo, b.row_lo);
        row_hi = std::max(row_hi, b.row_hi);
    }
};

#if defined(__SSE2__)
// Lane by lane: the smaller and the larger of a and b (SSE2 has no 32-bit integer min and max).
inline __m128i lanes_min(__m128i a, __m128i b) {
    const __m128i a_less = _mm_cmplt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_less, a), _mm_andnot_si128(a_less, b));
}
inline __m128i lanes_max(__m128i a, __m128i b) {
    const __m128i a_more = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_more, a), _mm_andnot_si128(a_more, b));
}
#endif

// screen_position of n transformed vertices, two at a time where the processor has SSE2: the
// same operations lane by lane, so the same results. With kBox, *box also takes in every
// position (a tracked depth buffer learns the rows and columns a mesh can reach from it).
template <bool kBox = false>
inline void screen_positions(const gfx3d_tvertex* tv, uint32_t n, screen_pos* out,
                             int32_t first_row, int32_t end_row, screen_box* box = nullptr) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // Columns in lanes 0 and 1, rows in lanes 2 and 3, for the box.
    __m128i lows = _mm_set1_epi32(INT32_MAX), highs = _mm_set1_epi32(INT32_MIN);
    const __m128d origin = _mm_set1_pd(kScreenOrigin), scale = _mm_set1_pd(kScreenScale);
    const __m128d high = _mm_set1_pd(kScreenLimit), low = _mm_set1_pd(-kScreenLimit);
    const __m128i nowhere = _mm_set1_epi32(kNowhere), zero = _mm_setzero_si128();
    const __m128i last_col = _mm_set1_epi32(GFX_WIDTH - 1);
    const __m128i first = _mm_set1_epi32(first_row), last = _mm_set1_epi32(end_row - 1);
    for (; i + 2 <= n; i += 2) {
        const vec3 &p = tv[i].projected, &q = tv[i + 1].projected;
        const __m128d x = _mm_set_pd(q.x, p.x), y = _mm_set_pd(q.y, p.y), z = _mm_set_pd(q.z, p.z);
        const __m128d col = _mm_add_pd(origin, _mm_mul_pd(x, scale));
        const __m128d row = _mm_sub_pd(origin, _mm_mul_pd(y, scale));
        const __m128d fits =
            _mm_and_pd(_mm_and_pd(_mm_and_pd(_mm_cmpge_pd(col, low), _mm_cmple_pd(col, high)),
                                  _mm_and_pd(_mm_cmpge_pd(row, low), _mm_cmple_pd(row, high))),
                       _mm_cmpeq_pd(_mm_sub_pd(z, z), _mm_setzero_pd()));
        // The two 64-bit lane masks as the two low 32-bit lanes.
        const __m128i fit = _mm_shuffle_epi32(_mm_castpd_si128(fits), _MM_SHUFFLE(3, 3, 2, 0));
        const __m128i c =
            _mm_or_si128(_mm_and_si128(fit, _mm_cvttpd_epi32(col)), _mm_andnot_si128(fit, nowhere));
        const __m128i r =
            _mm_or_si128(_mm_and_si128(fit, _mm_cvttpd_epi32(row)), _mm_andnot_si128(fit, nowhere));
        const __m128i outside = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(c, zero), _mm_set1_epi32(off_left)),
                         _mm_and_si128(_mm_cmpgt_epi32(c, last_col), _mm_set1_epi32(off_right))),
            _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(r, first), _mm_set1_epi32(off_top)),
                         _mm_and_si128(_mm_cmpgt_epi32(r, last), _mm_set1_epi32(off_bottom))));
        if constexpr (kBox) {
            const __m128i both = _mm_unpacklo_epi64(c, r);
            lows = lanes_min(lows, both);
            highs = lanes_max(highs, both);
        }
        alignas(16) int32_t cols[4], rows[4], sides[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cols), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(rows), r);
        _mm_store_si128(reinterpret_cast<__m128i*>(sides), outside);
        out[i] = {cols[0], rows[0], static_cast<uint32_t>(sides[0])};
        out[i + 1] = {cols[1], rows[1], static_cast<uint32_t>(sides[1])};
    }
    if constexpr (kBox) {
        alignas(16) int32_t lo[4], hi[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lo), lows);
        _mm_store_si128(reinterpret_cast<__m128i*>(hi), highs);
        box->col_lo = std::min({box->col_lo, lo[0], lo[1]});
        box->row_lo = std::min({box->row_lo, lo[2], lo[3]});
        box->col_hi = std::max({box->col_hi, hi[0], hi[1]});
        box->row_hi = std::max({box->row_hi, hi[2], hi[3]});
    }
#endif
    for (; i < n; i++) {
        out[i] = screen_position(tv[i].projected, first_row, end_row);
        if constexpr (kBox) box->add(out[i].col, out[i].row);
    }
}

// A corner on the screen, with the transformed vertex its depth, light and texel values come from.
struct screen_corner {
    int32_t col, row;
    uint32_t outside;
    const gfx3d_tvertex* v;
};

template <attrs A>
edge start_at(const screen_corner& c) {
    edge e{fx_from_int(c.col), c.v->projected.z, 0.0, 0, 0};
    if constexpr (A != attrs::depth) e.i = c.v->intensity;
    if constexpr (A == attrs::texel) {
        e.u = fx_from_int(c.v->u);
        e.v = fx_from_int(c.v->v);
    }
    return e;
}

// The per-row step from p to q over `height` rows; a zero height keeps the undivided difference.
// A height of 1 divides by 1, which changes nothing: only taller edges pay for the divisions.
template <attrs A>
edge step_between(const screen_corner& p, const screen_corner& q, int32_t height) {
    edge s{fx_from_int(q.col - p.col), q.v->projected.z - p.v->projected.z, 0.0, 0, 0};
    if constexpr (A != attrs::depth) s.i = q.v->intensity - p.v->intensity;
    if constexpr (A == attrs::texel) {
        s.u = fx_from_int(fx_sub(q.v->u, p.v->u));
        s.v = fx_from_int(fx_sub(q.v->v, p.v->v));
    }
    if (height > 1) {
        s.x /= height;
        divide_both(s.z, s.i, height, &s.z, &s.i);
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
        blitfill(dest, zbuffer, start, count, l.z, r.z, p.colour);
    else if constexpr (A == attrs::light)
        blitfill_gouraud(dest, zbuffer, start, count, l.z, r.z, l.i, r.i, *p.shades);
    else
        blitfill_tex(dest, zbuffer, p.texture, start, count, l.z, r.z, l.i, r.i, l.u, r.u, l.v,
                     r.v);
}

// Flat corners carry only a position.
inline gfx3d_tvertex corner_of(const vec3& p) {
    return {p, 0.0, 0, 0};
}

// A one-pixel span, written out: the pixel takes the left end's values and no step is made.
template <attrs A>
void plot(uint32_t* dest, double* zbuffer, const paint& p, int32_t k, const edge& e) {
    uint32_t colour;
    if constexpr (A == attrs::depth) {
        colour = p.colour;
    } else if constexpr (A == attrs::light) {
        colour = p.shades->by_h[light_scale(e.i)];
    } else {
        const uint8_t* t = texel_at(p.texture, e.u, e.v);
        colour = shade(t[0], t[1], t[2], light_scale(e.i));
    }
    write_if_nearer(dest + k, zbuffer + k, e.z, colour);
}

// Whether a triangle's rows need clipping: edges never leave the columns and rows between
// their corners, so a triangle whose corners all lie in the frame draws every span whole.
enum class clip { none, frame };

// Row y between the edges l and r, clipped to the frame's columns and the painted rows. The span
// keeps the edges' unclipped depth, light and texel values.
template <attrs A, clip C>
[[gnu::always_inline]] inline void draw_row(uint32_t* dest, double* zbuffer, const paint& p,
                                            int32_t y, const edge& l, const edge& r) {
    int32_t left = fx_floor(l.x);
    int32_t right = fx_floor(r.x);
    if constexpr (C == clip::frame) {
        if (y < p.first_row || left >= GFX_WIDTH || right < 0 || right < left) return;
        if (left < 0) left = 0;
        if (right > GFX_WIDTH - 1) right = GFX_WIDTH - 1;
    } else {
        if (right < left) return;
    }
    fill_span<A>(dest, zbuffer, p, y * GFX_WIDTH + left, right - left + 1, l, r);
}

// Back faces: corners running counter-clockwise on screen. Zero and NaN go on.
inline bool is_back_face(const vec3& a, const vec3& b, const vec3& c) {
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return cross > 0;
}

// Everything after the back-face test and the screen mapping. A corner without a true position
// (placed at kNowhere) fails the range guard, so its triangle draws nothing. Inlined: the mesh
// loops cull whole blocks of faces before drawing, so the walk is the body of their drawing loop
// and pays no call.
template <attrs A>
[[gnu::always_inline]] inline void walk_front_face(uint32_t* dest, double* zbuffer,
                                                   screen_corner v0, screen_corner v1,
                                                   screen_corner v2, const paint& p);

// A triangle beyond the range of one walk, clipped to a guard band and drawn in pieces
// (gfx3d_guard_band.h). Given the corners' vertices in row order, it maps them to the screen
// again itself, so that the walker need not keep their positions for the call.
template <attrs A>
[[gnu::noinline, gnu::cold]] void walk_in_guard_band(uint32_t* dest, double* zbuffer,
                                                     const gfx3d_tvertex* v0,
                                                     const gfx3d_tvertex* v1,
                                                     const gfx3d_tvertex* v2, const paint& p);

inline screen_corner corner_at(const gfx3d_tvertex& v, screen_pos pos) {
    return {pos.col, pos.row, pos.outside, &v};
}

template <attrs A>
inline void walk_triangle(uint32_t* dest, double* zbuffer, const gfx3d_tvertex& a,
                          const gfx3d_tvertex& b, const gfx3d_tvertex& c, const paint& p) {
    if (is_back_face(a.projected, b.projected, c.projected)) return;
    const screen_pos pa = screen_position(a.projected, p.first_row, p.end_row),
                     pb = screen_position(b.projected, p.first_row, p.end_row),
                     pc = screen_position(c.projected, p.first_row, p.end_row);
    walk_front_face<A>(dest, zbuffer, corner_at(a, pa), corner_at(b, pb), corner_at(c, pc), p);
}

template <attrs A, clip C>
[[gnu::always_inline]] inline void walk_rows(uint32_t* dest, double* zbuffer, const paint& p,
                                             const screen_corner& v0, const screen_corner& v1,
                                             const screen_corner& v2);

// A condition as likely true as false: the compiler prefers a conditional move to a branch.
inline bool unpredictable(bool c) {
    return __builtin_expect_with_probability(c, 1, 0.5);
}

template <attrs A>
void walk_front_face(uint32_t* dest, double* zbuffer, screen_corner v0, screen_corner v1,
                     screen_corner v2, const paint& p) {
    const uint32_t outside_any = v0.outside | v1.outside | v2.outside;
    // Edges never leave the columns and rows between their corners, so a triangle wholly off
    // one side draws nothing.
    if ((v0.outside & v1.outside & v2.outside) != 0) return;

    // Three compare-and-swap steps by row (equal rows are never exchanged), then the flat-top
    // tie-break puts V0 left of V1. The corners are small values swapped whole, so that they stay
    // in registers.
    if (unpredictable(v0.row > v1.row)) std::swap(v0, v1);
    if (unpredictable(v0.row > v2.row)) std::swap(v0, v2);
    if (unpredictable(v1.row > v2.row)) std::swap(v1, v2);
    if (unpredictable((v0.row == v1.row) & (v0.col > v1.col))) std::swap(v0, v1);

    // A triangle whose corners all lie in the frame's columns and the painted rows needs no
    // clipping.
    if (outside_any == 0) {
        walk_rows<A, clip::none>(dest, zbuffer, p, v0, v1, v2);
        return;
    }
    // Guard before any fixed-point work: every column, row and difference must fit 16.16.
    const int32_t min_col = std::min(std::min(v0.col, v1.col), v2.col);
    const int32_t max_col = std::max(std::max(v0.col, v1.col), v2.col);
    if ((max_col - min_col > kSpanLimit) | (v2.row - v0.row > kSpanLimit)) {
        walk_in_guard_band<A>(dest, zbuffer, v0.v, v1.v, v2.v, p);
        return;
    }
    walk_rows<A, clip::frame>(dest, zbuffer, p, v0, v1, v2);
}

// The rows of a triangle whose corners are sorted by row, V0 left of V1 on a flat top. Rows
// above the painted ones are walked without drawing: depth and light accumulate by repeated
// addition, so the first painted row must be reached the same way to get the same bits. The
// walk ends at the last painted row.
template <attrs A, clip C>
[[gnu::always_inline]] inline void walk_rows(uint32_t* dest, double* zbuffer, const paint& p,
                                             const screen_corner& v0, const screen_corner& v1,
                                             const screen_corner& v2) {
    const int32_t y0 = v0.row, y1 = v1.row, y2 = v2.row;
    const int32_t last = C == clip::none ? y2 : std::min(y2, p.end_row - 1);
    // Row y0: both edges stand at V0, so the span is V0's pixel alone.
    if (C == clip::none ||
        (y0 >= p.first_row && y0 < p.end_row && v0.col >= 0 && v0.col < GFX_WIDTH))
        plot<A>(dest, zbuffer, p, y0 * GFX_WIDTH + v0.col, start_at<A>(v0));
    if (y0 >= last) return;

    const edge step02 = step_between<A>(v0, v2, y2 - y0);
    const edge step01 = step_between<A>(v0, v1, y1 - y0);
    // The long edge V0V2 lies left or right of the short ones for the whole triangle. The edges
    // are kept as left and right values (not references to long and short) so that they can
    // stay in registers.
    const bool long_is_left = step02.x < step01.x;
    edge left = start_at<A>(v0);
    edge right = left;

    // The rows below y0 in two runs, each edge stepped before its row is drawn (the steps past
    // the last row are never made: they would never be read and could leave the 16.16 range).
    // Down to y1 the short side runs along V0V1.
    int32_t y = y0 + 1;
    const int32_t upper_last = C == clip::none ? y1 : std::min(y1, last);
    if (y <= upper_last) {
        const edge left_step = long_is_left ? step02 : step01;
        const edge right_step = long_is_left ? step01 : step02;
        for (; y <= upper_last; y++) {
            advance<A>(&left, left_step);
            advance<A>(&right, right_step);
            draw_row<A, C>(dest, zbuffer, p, y, left, right);
        }
    }
    if (y > last) return;
    // The row after y1 takes V1 exactly on the short side; further rows step along V1V2.
    if (long_is_left) {
        advance<A>(&left, step02);
        right = start_at<A>(v1);
    } else {
        left = start_at<A>(v1);
        advance<A>(&right, step02);
    }
    draw_row<A, C>(dest, zbuffer, p, y, left, right);
    if (y == last) return;
    const edge step12 = step_between<A>(v1, v2, y2 - y1);
    const edge left_step = long_is_left ? step02 : step12;
    const edge right_step = long_is_left ? step12 : step02;
    for (y++; y <= last; y++) {
        advance<A>(&left, left_step);
        advance<A>(&right, right_step);
        draw_row<A, C>(dest, zbuffer, p, y, left, right);
    }
}

}  // namespace gfx3d_detail

#include "gfx3d_guard_band.h"
