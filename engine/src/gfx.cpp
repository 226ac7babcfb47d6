// Frame buffer and pixel primitives.
#include <marzipan/gfx.h>

#include <algorithm>
#include <cstring>

void gfx_cls(uint32_t* dest, uint32_t colour) {
    // A colour whose four bytes are equal (0, the frame loop's, above all) is a byte fill, which
    // the C library does with the widest stores the machine has.
    if (colour == (colour & 0xFFu) * 0x01010101u)
        std::memset(dest, static_cast<int>(colour & 0xFFu), GFX_FRAME_PIXELS * sizeof(uint32_t));
    else
        std::fill_n(dest, GFX_FRAME_PIXELS, colour);
}

void gfx_putpixel(uint32_t* dest, int x, int y, uint32_t colour) {
    if (x >= 0 && x < GFX_WIDTH && y >= 0 && y < GFX_HEIGHT) dest[y * GFX_WIDTH + x] = colour;
}

void gfx_hline(uint32_t* dest, int x1, int x2, int y, uint32_t colour) {
    if (x1 < 0) x1 = 0;
    if (x2 < x1) return;
    if (x2 > GFX_WIDTH - 1) x2 = GFX_WIDTH - 1;
    if (y < 0 || y > GFX_HEIGHT - 1) return;
    uint32_t* row = dest + y * GFX_WIDTH;
    for (int x = x1; x <= x2; x++) row[x] = colour;
}

void gfx_fillrect(uint32_t* dest, int x, int y, int w, int h, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    // Ends from the unclipped origin, in 64 bits so that x + w cannot overflow.
    const long long x_end = static_cast<long long>(x) + w;
    const long long y_end = static_cast<long long>(y) + h;
    const int x0 = x < 0 ? 0 : x;
    const int y0 = y < 0 ? 0 : y;
    const int x1 = x_end < GFX_WIDTH ? static_cast<int>(x_end) : GFX_WIDTH;
    const int y1 = y_end < GFX_HEIGHT ? static_cast<int>(y_end) : GFX_HEIGHT;
    for (int row = y0; row < y1; row++)
        for (int col = x0; col < x1; col++) dest[row * GFX_WIDTH + col] = colour;
}
