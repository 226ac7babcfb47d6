// The rotated, scaled image drawers' walk: gfx_rotateimage's mapping from destination pixels
// back into the picture, for a destination of any width and height (the 192-pixel canvas, the
// frame), with a choice of how each texel is stored and of wrapping. Private to the engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "band_rows.h"
#include <marzipan/gfx.h>

namespace gfx_rotate_detail {

// std::round (halves away from zero) without the library call; the same value for every input
// (a double of magnitude 2^52 or more is already an integer, and NaN stays NaN).
inline double round_half_away(double v) {
    if (!(std::fabs(v) < 4503599627370496.0)) return v;
    double t = double(int64_t(v));  // truncated toward zero
    const double f = v - t;         // exact
    if (f >= 0.5) t += 1.0;
    if (f <= -0.5) t -= 1.0;
    return t;
}

// floor/ceil results clamped to [-1, size] before the conversion to an integer.
inline int to_bound(double v, int size) {
    return int(v < -1.0 ? -1.0 : v > double(size) ? double(size) : v);
}

// A nearest-integer source coordinate taken into 0 .. size - 1 by repeating the picture.
inline bool wrap_index(double u, int64_t size, int64_t* index) {
    if (u >= 0 && u < double(size)) {
        *index = int64_t(u);
        return true;
    }
    if (!(std::fabs(u) < 9.2e18)) {  // beyond 64 bits: reduce in doubles (exact)
        if (!std::isfinite(u)) return false;
        u = std::fmod(u, double(size));
    }
    int64_t i = int64_t(u) % size;
    if (i < 0) i += size;
    *index = i;
    return true;
}

// Draws `image` turned by `angle` and scaled by `scale` about (cx, cy) into dest (width columns,
// height rows, row stride width), rows clipped to the calling thread's band; Texel::store(p, t)
// combines texel t with the pixel at p. Without wrap only the turned picture's bounding box is
// visited and texels outside the picture are skipped.
template <class Texel, int width, int height>
void rotate_walk(uint32_t* dest, const gfx_image* image, double cx, double cy, double angle,
                 double scale, bool wrap) {
    if (!dest || !image || !image->data || image->width <= 0 || image->height <= 0 || scale == 0)
        return;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle) || !std::isfinite(scale))
        return;
    const double w = image->width, h = image->height;
    const double hw = w / 2.0, hh = h / 2.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const auto rows = gfx_band_detail::band_rows();
    int x0 = 0, x1 = width - 1, y0 = std::max(0, rows.first);
    int y1 = std::min(height - 1, rows.end - 1);
    if (!wrap) {
        const double e1 = std::fabs(scale * hw * c), e2 = std::fabs(scale * hh * s);
        const double e3 = std::fabs(scale * hh * c), e4 = std::fabs(scale * hw * s);
        const double left = std::floor(cx - e1 - e2), right = std::ceil(cx + e1 + e2);
        const double top = std::floor(cy - e3 - e4), bottom = std::ceil(cy + e3 + e4);
        if (std::isnan(left) || std::isnan(right) || std::isnan(top) || std::isnan(bottom)) return;
        x0 = std::max(to_bound(left, width), 0);
        x1 = std::min(to_bound(right, width), width - 1);
        y0 = std::max(to_bound(top, height), y0);
        y1 = std::min(to_bound(bottom, height), y1);
    }
    if (x0 > x1) return;

    // (x - cx) / scale depends on the column alone: computed once per column, the same value.
    double column_dx[width];
    for (int x = x0; x <= x1; x++) column_dx[x] = (x - cx) / scale;
    const int64_t iw = image->width, ih = image->height;
    for (int y = y0; y <= y1; y++) {
        const double dy = (y - cy) / scale;
        const double us = dy * s, vc = dy * c;
        uint32_t* row = dest + ptrdiff_t(y) * width;
        for (int x = x0; x <= x1; x++) {
            const double dx = column_dx[x];
            const double u = round_half_away(dx * c + us + hw);
            const double v = round_half_away(vc - dx * s + hh);
            int64_t iu, iv;
            if (wrap) {
                if (!wrap_index(u, iw, &iu) || !wrap_index(v, ih, &iv)) continue;
            } else {
                if (!(u >= 0 && u < w && v >= 0 && v < h)) continue;  // NaN fails too
                iu = int64_t(u), iv = int64_t(v);
            }
            Texel::store(row + x, image->data + (size_t(iv) * size_t(iw) + size_t(iu)) * 4);
        }
    }
}

}  // namespace gfx_rotate_detail
