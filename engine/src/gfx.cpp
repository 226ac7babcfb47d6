// Frame buffer and pixel primitives. Rows are clipped to the calling thread's band, which
// outside a banded draw is the whole frame.
#include <algorithm>
#include <cstring>

#include "band_rows.h"
#include <marzipan/gfx.h>

using gfx_band_detail::band_rows;

void gfx_cls(uint32_t* dest, uint32_t colour) {
    if (!dest) return;
    const auto rows = band_rows();
    uint32_t* first = dest + rows.first * GFX_WIDTH;
    const size_t count = static_cast<size_t>(rows.end - rows.first) * GFX_WIDTH;
    // A colour whose four bytes are equal (0, the frame loop's, above all) is a byte fill, which
    // the C library does with the widest stores the machine has.
    if (colour == (colour & 0xFFu) * 0x01010101u)
        std::memset(first, static_cast<int>(colour & 0xFFu), count * sizeof(uint32_t));
    else
        std::fill_n(first, count, colour);
}

void gfx_putpixel(uint32_t* dest, int x, int y, uint32_t colour) {
    const auto rows = band_rows();
    if (dest && x >= 0 && x < GFX_WIDTH && y >= rows.first && y < rows.end)
        dest[y * GFX_WIDTH + x] = colour;
}

void gfx_hline(uint32_t* dest, int x1, int x2, int y, uint32_t colour) {
    if (!dest) return;
    if (x1 < 0) x1 = 0;
    if (x2 < x1) return;
    if (x2 > GFX_WIDTH - 1) x2 = GFX_WIDTH - 1;
    const auto rows = band_rows();
    if (y < rows.first || y >= rows.end) return;
    uint32_t* row = dest + y * GFX_WIDTH;
    for (int x = x1; x <= x2; x++) row[x] = colour;
}

void gfx_fillrect(uint32_t* dest, int x, int y, int w, int h, uint32_t colour) {
    if (!dest || w <= 0 || h <= 0) return;
    // Ends from the unclipped origin, in 64 bits so that x + w cannot overflow.
    const long long x_end = static_cast<long long>(x) + w;
    const long long y_end = static_cast<long long>(y) + h;
    const auto rows = band_rows();
    const int x0 = x < 0 ? 0 : x;
    const int y0 = y < rows.first ? rows.first : y;
    const int x1 = x_end < GFX_WIDTH ? static_cast<int>(x_end) : GFX_WIDTH;
    const int y1 = y_end < rows.end ? static_cast<int>(y_end) : rows.end;
    for (int row = y0; row < y1; row++)
        for (int col = x0; col < x1; col++) dest[row * GFX_WIDTH + col] = colour;
}
