// Lines, rectangle outlines, circles, discs and triangles.
//
// Coordinates arrive as 32-bit integers but all geometry runs in 64 bits: the 32-bit formulas
// (|x1 - x0|, 2 * dy, x << 16, table entry * radius) give the same results wherever they do not
// overflow, and hostile inputs far beyond the frame stay defined. Loops visit only the steps
// whose pixels can land in the frame, so an off-screen line of four billion steps costs nothing.
// Rows are clipped to the calling thread's band, which outside a banded draw is the whole frame.
#include <cstdint>
#include <utility>

#include "band_rows.h"
#include <marzipan/gfx.h>

namespace {

constexpr int64_t kLastColumn = GFX_WIDTH - 1;
constexpr int64_t kLastRow = GFX_HEIGHT - 1;
// Beyond this an entry times the radius no longer fits 32 bits and the octant loop would run
// for billions of steps; such circles and discs draw nothing.
constexpr int64_t kMaxRadius = 32767;

// ---- circletab ------------------------------------------------------------------------------
// Entry i is trunc(65536 * f), f being sqrt(1 - (i/1024)^2) rounded to the nearest float. The
// argument (2^20 - i^2) / 2^20 is exact, so f is found with integer arithmetic: scale it into
// [2^23, 2^24] and take the rounded integer square root. No tie can occur (the square root of a
// non-square integer is irrational).

constexpr uint64_t isqrt(uint64_t n) {  // floor(sqrt(n))
    uint64_t root = 0;
    for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

constexpr int32_t circle_height(int i) {
    const uint64_t m = (uint64_t{1} << 20) - uint64_t(i) * uint64_t(i);  // 2^20 * (1 - (i/1024)^2)
    // Binade: f in [2^-s, 2^(1-s)); f = 1 (i = 0) is taken as mantissa 2^24 of the binade below.
    int s = 1;
    while ((m << (2 * s)) < (uint64_t{1} << 20)) s++;
    // Mantissa q = f * 2^(23 + s) in [2^23, 2^24], the square root of n = m * 4^(13 + s).
    const uint64_t n = m << (2 * (13 + s));
    uint64_t q = isqrt(n);
    if (n - q * q > q) q++;        // round to nearest: sqrt(n) > q + 1/2
    return int32_t(q >> (7 + s));  // 65536 * q / 2^(23 + s), truncated
}

}  // namespace

#define GFX_CT4(i) \
    circle_height(i), circle_height(i + 1), circle_height(i + 2), circle_height(i + 3)
#define GFX_CT16(i) GFX_CT4(i), GFX_CT4(i + 4), GFX_CT4(i + 8), GFX_CT4(i + 12)
#define GFX_CT64(i) GFX_CT16(i), GFX_CT16(i + 16), GFX_CT16(i + 32), GFX_CT16(i + 48)
#define GFX_CT256(i) GFX_CT64(i), GFX_CT64(i + 64), GFX_CT64(i + 128), GFX_CT64(i + 192)
constinit const int32_t circletab[1024] = {GFX_CT256(0), GFX_CT256(256), GFX_CT256(512),
                                           GFX_CT256(768)};
#undef GFX_CT256
#undef GFX_CT64
#undef GFX_CT16
#undef GFX_CT4

namespace {

// The rows the calling thread may draw, first .. last.
struct drawn_rows {
    int64_t first, last;
};
inline drawn_rows band_rows() {
    const auto rows = gfx_band_detail::band_rows();
    return {rows.first, int64_t{rows.end} - 1};
}

// Stores one pixel if it lies in the frame's drawn rows.
inline void plot(uint32_t* dest, const drawn_rows& rows, int64_t x, int64_t y, uint32_t colour) {
    if (x >= 0 && x <= kLastColumn && y >= rows.first && y <= rows.last)
        dest[y * GFX_WIDTH + x] = colour;
}

// Stores the colour in count consecutive pixels; nothing if count <= 0.
inline void blitfill(uint32_t* p, int32_t count, uint32_t colour) {
    for (int32_t i = 0; i < count; i++) p[i] = colour;
}

// gfx_hline for 64-bit arguments: the same clipping, then one span fill.
inline void hline(uint32_t* dest, const drawn_rows& rows, int64_t x1, int64_t x2, int64_t y,
                  uint32_t colour) {
    if (y < rows.first || y > rows.last) return;
    if (x1 < 0) x1 = 0;
    if (x2 < x1 || x1 > kLastColumn) return;
    if (x2 > kLastColumn) x2 = kLastColumn;
    blitfill(dest + y * GFX_WIDTH + x1, int32_t(x2 - x1 + 1), colour);
}

// Bresenham, two-increment form. The major axis a advances every step; the minor axis b
// advances on diagonal steps. Only steps whose major coordinate lies in the frame can plot, so
// the walk starts at the first of them with the state it would have reached: after k steps the
// number of diagonal steps taken is (2k * db + da) / (2 * da), and the decision variable follows.
void line(uint32_t* dest, const drawn_rows& rows, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
          uint32_t colour) {
    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int64_t sx = x0 > x1 ? -1 : 1;
    const int64_t sy = y0 > y1 ? -1 : 1;
    const bool x_major = dx >= dy;
    const int64_t da = x_major ? dx : dy, db = x_major ? dy : dx;
    const int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
    const int64_t sa = x_major ? sx : sy, sb = x_major ? sy : sx;
    const int64_t a_first = x_major ? 0 : rows.first;
    const int64_t a_last = x_major ? kLastColumn : rows.last;

    // Steps k in [0, da] whose major coordinate a0 + sa * k lies in [a_first, a_last].
    int64_t k_first = sa > 0 ? a_first - a0 : a0 - a_last;
    int64_t k_last = sa > 0 ? a_last - a0 : a0 - a_first;
    if (k_first < 0) k_first = 0;
    if (k_last > da) k_last = da;
    if (k_first > k_last) return;

    // State after k_first steps; 128 bits because 2k * db can reach 2^65.
    using wide = __int128;
    const wide k = k_first;
    const int64_t diagonals = da == 0 ? 0 : int64_t((2 * k * db + da) / (2 * wide(da)));
    int64_t d = int64_t(2 * (k + 1) * db - da - 2 * wide(diagonals) * da);
    int64_t a = a0 + sa * k_first;
    int64_t b = b0 + sb * diagonals;

    // The major coordinate stays in the frame from here on; only the minor one is checked, and
    // once it has left the frame in its direction of travel nothing more can be plotted.
    const int64_t b_first = x_major ? rows.first : 0;
    const int64_t b_last = x_major ? rows.last : kLastColumn;
    const int64_t a_stride = x_major ? 1 : GFX_WIDTH, b_stride = x_major ? GFX_WIDTH : 1;
    const int64_t a_step = sa * a_stride, b_step = sb * b_stride;
    int64_t index = a * a_stride + b * b_stride;
    const int64_t straight = 2 * db, diagonal = 2 * (db - da);
    for (int64_t step = k_first; step <= k_last; step++) {
        if (b >= b_first && b <= b_last)
            dest[index] = colour;
        else if (sb > 0 ? b > b_last : b < b_first)
            break;
        if (d < 0) {
            d += straight;
        } else {
            d += diagonal;
            b += sb;
            index += b_step;
        }
        index += a_step;
    }
}

// Octant height of a circle of radius r at table position acc: (circletab[acc >> 6] * r) >> 16,
// an index of 1024 or more reading as 0.
inline int64_t octant_height(int32_t acc, int64_t r) {
    const int32_t index = acc >> 6;
    const int64_t entry = index < 1024 ? circletab[index] : 0;
    return (entry * r) >> 16;
}

}  // namespace

void gfx_line(uint32_t* dest, int x0, int y0, int x1, int y1, uint32_t colour) {
    if (!dest) return;
    line(dest, band_rows(), x0, y0, x1, y1, colour);
}

void gfx_rect(uint32_t* dest, int x, int y, int w, int h, uint32_t colour) {
    const int64_t x1 = int64_t(x) + w - 1;
    const int64_t y1 = int64_t(y) + h - 1;
    if (!dest || x1 < 0 || y1 < 0 || x > kLastColumn || y > kLastRow) return;
    const drawn_rows rows = band_rows();
    hline(dest, rows, x, x1, y, colour);
    hline(dest, rows, x, x1, y1, colour);
    line(dest, rows, x, y, x, y1, colour);
    line(dest, rows, x1, y, x1, y1, colour);
}

void gfx_tri(uint32_t* dest, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!dest) return;
    const drawn_rows rows = band_rows();
    line(dest, rows, x0, y0, x1, y1, colour);
    line(dest, rows, x1, y1, x2, y2, colour);
    line(dest, rows, x2, y2, x0, y0, colour);
}

void gfx_circle(uint32_t* dest, int cx, int cy, int radius, uint32_t colour) {
    const int64_t r = radius;
    if (!dest || r > kMaxRadius || r < -kMaxRadius) return;
    const int32_t step = r > 0 ? int32_t(65536 / r) : 0;
    const drawn_rows rows = band_rows();
    // The outline starts one pixel inside the radius; the disc starts on it.
    int64_t x = 0, y = r - 1;
    int32_t acc = 0;
    do {
        plot(dest, rows, cx + x, cy + y, colour);
        plot(dest, rows, cx + y, cy + x, colour);
        plot(dest, rows, cx - x, cy + y, colour);
        plot(dest, rows, cx - y, cy + x, colour);
        plot(dest, rows, cx + x, cy - y, colour);
        plot(dest, rows, cx + y, cy - x, colour);
        plot(dest, rows, cx - x, cy - y, colour);
        plot(dest, rows, cx - y, cy - x, colour);
        x++;
        acc += step;
        y = octant_height(acc, r);
    } while (x <= y);
}

void gfx_fillcircle(uint32_t* dest, int cx, int cy, int radius, uint32_t colour) {
    const int64_t r = radius < 0 ? -int64_t(radius) : radius;
    if (!dest || r > kMaxRadius) return;
    const drawn_rows rows = band_rows();
    if (r <= 1) {
        plot(dest, rows, cx, cy, colour);
        return;
    }
    if (r <= 3) {
        plot(dest, rows, cx, cy, colour);
        plot(dest, rows, cx + int64_t(1), cy, colour);
        plot(dest, rows, cx, cy + int64_t(1), colour);
        plot(dest, rows, cx + int64_t(1), cy + int64_t(1), colour);
        return;
    }
    // One colour, so only the union of the bands matters: the bands on rows cy +- y are drawn
    // only for the widest x of each y (the next step's band covers them otherwise).
    const int32_t step = int32_t(65536 / r);
    int64_t x = 0, y = r;
    int32_t acc = 0;
    for (;;) {
        acc += step;
        const int64_t next_x = x + 1, next_y = octant_height(acc, r);
        const bool last = next_x > next_y;
        if (last || next_y != y) {
            hline(dest, rows, cx - x, cx + x, cy + y, colour);
            hline(dest, rows, cx - x, cx + x, cy - y, colour);
        }
        hline(dest, rows, cx - y, cx + y, cy + x, colour);
        if (x != 0) hline(dest, rows, cx - y, cx + y, cy - x, colour);
        if (last) break;
        x = next_x;
        y = next_y;
    }
}

// Rows are filled between a long edge (top vertex to bottom vertex) and a short edge (top to
// middle, then middle to bottom), both stepping in 16.16. The short edge is set to the middle
// vertex only after the middle row is filled, so the middle row uses the accumulated position.
// Positions are 64-bit and the walk starts at the first visible row (of the band), at exactly
// the position the row-by-row sums would have reached: integer sums are exact.
void gfx_filltri(uint32_t* dest, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!dest) return;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    if (y0 > y2) std::swap(x0, x2), std::swap(y0, y2);
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    int64_t xa = x0, xb = x1;
    const int64_t xc = x2;
    if (y0 == y1 && x0 > x1) std::swap(xa, xb);  // flat top given right to left
    const int64_t ya = y0, yb = y1, yc = y2;

    // 16.16 slope; a row difference that is not positive leaves the shifted difference whole.
    auto slope = [](int64_t from_x, int64_t to_x, int64_t rows) {
        const int64_t shifted = (to_x - from_x) * 65536;
        return rows > 0 ? shifted / rows : shifted;
    };
    const int64_t s02 = slope(xa, xc, yc - ya);
    const int64_t s01 = slope(xa, xb, yb - ya);
    const int64_t s12 = slope(xb, xc, yc - yb);

    const drawn_rows rows = band_rows();
    const int64_t y_first = ya > rows.first ? ya : rows.first;
    const int64_t y_last = yc < rows.last ? yc : rows.last;
    if (y_first > y_last) return;

    // Positions on row y_first: the long edge has added s02 once per row above; the short edge
    // s01 per row up to yb, then it sits on xb and adds s12 per row after yb + 1.
    int64_t long_x = xa * 65536 + (y_first - ya) * s02;
    int64_t short_x =
        y_first <= yb ? xa * 65536 + (y_first - ya) * s01 : xb * 65536 + (y_first - yb - 1) * s12;
    const bool long_is_left = s02 < s01;

    for (int64_t y = y_first; y <= y_last; y++) {
        // Arithmetic shifts: negative positions round toward minus infinity.
        int64_t xl = (long_is_left ? long_x : short_x) >> 16;
        int64_t xr = (long_is_left ? short_x : long_x) >> 16;
        if (xl <= kLastColumn && xr >= 0) {
            if (xl < 0) xl = 0;
            if (xr > kLastColumn) xr = kLastColumn;
            if (xr >= xl) blitfill(dest + y * GFX_WIDTH + xl, int32_t(xr - xl + 1), colour);
        }
        long_x += s02;
        if (y < yb)
            short_x += s01;
        else if (y == yb)
            short_x = xb * 65536;
        else
            short_x += s12;
    }
}
