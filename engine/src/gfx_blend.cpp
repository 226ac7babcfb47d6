// Alpha-blended and additive spans, rectangles and unrotated images. Each covers exactly the
// pixels of its plain form (gfx_hline, gfx_fillrect, gfx_drawimage), rows clipped to the calling
// thread's band.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "band_rows.h"
#include "gfx_blend_ops.h"
#include <marzipan/gfx.h>

using namespace gfx_blend_detail;

namespace {

// The columns x1..x2 of row y that gfx_hline would fill, as a half-open range; empty if none.
struct span {
    int first, end;
};

// x1 is clamped before the order test, so a span wholly left of the frame, such as -5..-2, becomes
// 0..-2 and is empty; x1 > x2 is not swapped and is empty too. With x1 past the right edge the
// result has first >= end, which the caller must treat as empty.
span hline_columns(int x1, int x2, int y) {
    if (x1 < 0) x1 = 0;
    if (x2 < x1) return {0, 0};
    if (x2 > GFX_WIDTH - 1) x2 = GFX_WIDTH - 1;
    const auto rows = gfx_band_detail::band_rows();
    if (y < rows.first || y >= rows.end) return {0, 0};
    return {x1, x2 + 1};
}

// blend and s must match: blend_alpha expects the undivided products of alpha_source, blend_add
// the divided values of add_source.
template <class Blend>
void hline_blend(uint32_t* dest, int x1, int x2, int y, const source& s, Blend blend) {
    if (!dest) return;
    const span cols = hline_columns(x1, x2, y);
    if (cols.first >= cols.end) return;
    uint32_t* row = dest + ptrdiff_t(y) * GFX_WIDTH;
    for (int x = cols.first; x < cols.end; x++) row[x] = blend(row[x], s);
}

template <class Blend>
void fillrect_blend(uint32_t* dest, int x, int y, int w, int h, const source& s, Blend blend) {
    if (!dest || w <= 0 || h <= 0) return;
    // The ends are 64-bit because x + w can pass the int range, as with x = 2147483647 and w = 1.
    const long long x_end = static_cast<long long>(x) + w;
    const long long y_end = static_cast<long long>(y) + h;
    const auto rows = gfx_band_detail::band_rows();
    const int x0 = x < 0 ? 0 : x;
    const int y0 = y < rows.first ? rows.first : y;
    // An end is cast only when it lies below the frame or band limit, so it fits an int; an end at
    // or before its start leaves the loop empty.
    const int x1 = x_end < GFX_WIDTH ? static_cast<int>(x_end) : GFX_WIDTH;
    const int y1 = y_end < rows.end ? static_cast<int>(y_end) : rows.end;
    for (int row = y0; row < y1; row++) {
        uint32_t* p = dest + row * GFX_WIDTH;
        for (int col = x0; col < x1; col++) p[col] = blend(p[col], s);
    }
}

template <class Texel>
void drawimage_blend(uint32_t* dest, const gfx_image* image, int x, int y) {
    if (!dest || !image || !image->data || image->width <= 0 || image->height <= 0) return;
    const auto rows = gfx_band_detail::band_rows();
    // Source rows that land in the band: with y = -3 and a band starting at row 0, i starts at 3.
    const int64_t row_first = std::max<int64_t>(0, int64_t(rows.first) - y);
    const int64_t row_end = std::min<int64_t>(image->height, int64_t(rows.end) - y);
    const int64_t col_first = x < 0 ? -int64_t(x) : 0;
    const int64_t col_end = std::min<int64_t>(image->width, int64_t(GFX_WIDTH) - x);
    const size_t stride = size_t(image->width) * 4;
    for (int64_t i = row_first; i < row_end; i++) {
        const uint8_t* src = image->data + size_t(i) * stride;
        uint32_t* row = dest + (y + i) * GFX_WIDTH;
        // Each texel has its own alpha, so store prepares the source per texel.
        for (int64_t j = col_first; j < col_end; j++) Texel::store(row + x + j, src + j * 4);
    }
}

}  // namespace

void gfx_hline_alpha(uint32_t* dest, int x1, int x2, int y, uint32_t colour) {
    // Alpha 0 would give back each channel d unchanged, (127 + d * 255) / 255 = d, so returning
    // here only saves the walk.
    if ((colour & 0xFFu) == 0) return;
    hline_blend(dest, x1, x2, y, alpha_source(colour), blend_alpha);
}

void gfx_hline_add(uint32_t* dest, int x1, int x2, int y, uint32_t colour) {
    if ((colour & 0xFFu) == 0) return;
    hline_blend(dest, x1, x2, y, add_source(colour), blend_add);
}

void gfx_fillrect_alpha(uint32_t* dest, int x, int y, int w, int h, uint32_t colour) {
    if ((colour & 0xFFu) == 0) return;
    // Channel 200 at alpha 128 over 100 gives (25727 + 100 * 127) / 255 = 150.
    fillrect_blend(dest, x, y, w, h, alpha_source(colour), blend_alpha);
}

void gfx_fillrect_add(uint32_t* dest, int x, int y, int w, int h, uint32_t colour) {
    if ((colour & 0xFFu) == 0) return;
    // Channel 200 at alpha 128 adds 25727 / 255 = 100, so 180 underneath saturates at 255.
    fillrect_blend(dest, x, y, w, h, add_source(colour), blend_add);
}

void gfx_drawimage_alpha(uint32_t* dest, const gfx_image* image, int x, int y) {
    drawimage_blend<alpha_texel>(dest, image, x, y);
}

void gfx_drawimage_add(uint32_t* dest, const gfx_image* image, int x, int y) {
    drawimage_blend<add_texel>(dest, image, x, y);
}
