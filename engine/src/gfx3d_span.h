// Span fillers of the Gouraud and textured rasterizers: one horizontal run of pixels with depth
// test. Private to the renderer (and its tests).
//
// The caller guarantees that pixels start .. start + count - 1 lie inside one row of the frame
// and that count >= 1; the triangle walker clips every span before calling. Every pixel of the
// span is stored, unchanged where it fails the depth test. Depth and light step by
// (right - left) / count, so the last pixel gets left + (count - 1) steps, never right.
#pragma once

#include <cstdint>

#include "fixed16.h"
#include <marzipan/gfx.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The light scale of one pixel: 255 * intensity truncated, at most 255. Intensities below 0
// and NaN (a zero normal normalises to NaN) give 0, so the conversion never sees a value
// outside the int32 range.
inline uint32_t light_scale(double intensity) {
#if defined(__SSE2__)
    // Clamped without a branch: maxsd keeps h only where h > 0, so NaN gives 0 too.
    const __m128d h = _mm_mul_sd(_mm_set_sd(intensity), _mm_set_sd(255.0));
    return static_cast<uint32_t>(
        _mm_cvttsd_si32(_mm_min_sd(_mm_max_sd(h, _mm_setzero_pd()), _mm_set_sd(255.0))));
#else
    const double h = 255.0 * intensity;
    if (!(h > 0.0)) return 0;
    if (h >= 255.0) return 255;
    return static_cast<uint32_t>(h);
#endif
}

// Red, green and blue of rgb each times h, shifted right by 8; alpha 0.
inline uint32_t shade(uint32_t r, uint32_t g, uint32_t b, uint32_t h) {
    return ((r * h) >> 8) << 24 | ((g * h) >> 8) << 16 | ((b * h) >> 8) << 8;
}

inline uint32_t shade_colour(uint32_t colour, uint32_t h) {
    return shade(colour >> 24, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, h);
}

// The texel at column u >> 16 and row v >> 16 (16.16), each clamped into the texture.
inline const uint8_t* texel_at(const gfx_image* texture, int32_t u, int32_t v) {
    int32_t col = fx_floor(u), row = fx_floor(v);
    const int32_t last_col = texture->width - 1, last_row = texture->height - 1;
    col = col < 0 ? 0 : col > last_col ? last_col : col;
    row = row < 0 ? 0 : row > last_row ? last_row : row;
    return texture->data + 4 * (static_cast<int64_t>(row) * texture->width + col);
}

// *qa = a / n and *qb = b / n in one two-lane division: each lane rounds as its own scalar
// division would, and the divider is the bottleneck of small triangles.
inline void divide_both(double a, double b, int32_t n, double* qa, double* qb) {
    using f64x2 = double __attribute__((vector_size(16)));
    const f64x2 q = f64x2{a, b} / static_cast<double>(n);
    *qa = q[0];
    *qb = q[1];
}

// *pixel = colour and *depth = z where *depth > z (never for NaN). Both are written back either
// way, selected by masks: whether a pixel passes the depth test is data-dependent, and a
// branch on it would be mispredicted.
inline void write_if_nearer(uint32_t* pixel, double* depth, double z, uint32_t colour) {
#if defined(__SSE2__)
    const __m128d old_z = _mm_load_sd(depth), new_z = _mm_set_sd(z);
    const __m128d nearer = _mm_cmpgt_sd(old_z, new_z);
    _mm_store_sd(depth, _mm_or_pd(_mm_and_pd(nearer, new_z), _mm_andnot_pd(nearer, old_z)));
    const uint32_t mask = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_castpd_si128(nearer)));
    *pixel = (colour & mask) | (*pixel & ~mask);
#else
    if (*depth > z) {
        *pixel = colour;
        *depth = z;
    }
#endif
}

// The colour stored whole, alpha byte included.
inline void blitfill(uint32_t* dest, double* zbuffer, int32_t start, int32_t count, double z_left,
                     double z_right, uint32_t colour) {
    // A one-pixel span never uses its step.
    const double z_step = count > 1 ? (z_right - z_left) / count : 0.0;
    double z = z_left;
    for (int32_t k = start; k < start + count; k++) {
        write_if_nearer(dest + k, zbuffer + k, z, colour);
        z += z_step;
    }
}

// The colour at every light scale h = 0..255, so that a span looks its pixels up.
struct shade_table {
    uint32_t by_h[256];
    explicit shade_table(uint32_t colour) {
        for (uint32_t h = 0; h < 256; h++) by_h[h] = shade_colour(colour, h);
    }
};

// Colour scaled per channel by h = light_scale(intensity): channel * h >> 8, alpha 0.
inline void blitfill_gouraud(uint32_t* dest, double* zbuffer, int32_t start, int32_t count,
                             double z_left, double z_right, double i_left, double i_right,
                             const shade_table& shades) {
    double z_step = 0.0, i_step = 0.0;
    if (count > 1) divide_both(z_right - z_left, i_right - i_left, count, &z_step, &i_step);
    double z = z_left, i = i_left;
    for (int32_t k = start; k < start + count; k++) {
        write_if_nearer(dest + k, zbuffer + k, z, shades.by_h[light_scale(i)]);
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
    const bool steps = count > 1;  // a one-pixel span never uses its steps
    double z_step = 0.0, i_step = 0.0;
    if (steps) divide_both(z_right - z_left, i_right - i_left, count, &z_step, &i_step);
    const int32_t u_step = steps ? fx_sub(u_right, u_left) / count : 0;
    const int32_t v_step = steps ? fx_sub(v_right, v_left) / count : 0;
    double z = z_left, i = i_left;
    int32_t u = u_left, v = v_left;
    for (int32_t k = start; k < start + count; k++) {
        const uint8_t* t = texel_at(texture, u, v);
        write_if_nearer(dest + k, zbuffer + k, z, shade(t[0], t[1], t[2], light_scale(i)));
        z += z_step;
        i += i_step;
        u = fx_add(u, u_step);
        v = fx_add(v, v_step);
    }
}
