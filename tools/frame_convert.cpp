#include "frame_convert.h"

#include <cstddef>
#include <cstring>

#include <marzipan/gfx.h>

namespace {
constexpr int kMaxScale = 6;

uint32_t red(uint32_t p) {
    return p >> 24;
}
uint32_t green(uint32_t p) {
    return (p >> 16) & 0xFF;
}
uint32_t blue(uint32_t p) {
    return (p >> 8) & 0xFF;
}

// Writes one enlarged row with `put(pixel, dest)` per output pixel of `bytes` bytes, then
// copies it to the scale - 1 rows below.
template <typename Put>
void enlarge_rows(const uint32_t* frame, int scale, uint8_t* out, int stride, int bytes, Put put) {
    const int row_bytes = GFX_WIDTH * scale * bytes;
    for (int sy = 0; sy < GFX_HEIGHT; sy++) {
        uint8_t* first = out + static_cast<ptrdiff_t>(sy) * scale * stride;
        uint8_t* d = first;
        for (const uint32_t* s = frame + sy * GFX_WIDTH; s < frame + (sy + 1) * GFX_WIDTH; s++)
            for (int k = 0; k < scale; k++, d += bytes) put(*s, d);
        for (int k = 1; k < scale; k++) std::memcpy(first + k * stride, first, row_bytes);
    }
}

// BT.709: Kr = 0.2126, Kb = 0.0722, so every weight is an exact multiple of 1/10000.
// Y' = 16 + 219 * (2126 R + 7152 G + 722 B) / (255 * 10000)
// Cb = 128 + 224 * (B - luma) / (255 * 1.8556) = 128 + 224 * (9278 B - 2126 R - 7152 G) / (255 *
// 18556) Cr = 128 + 224 * (R - luma) / (255 * 1.5748) = 128 + 224 * (7874 R - 7152 G - 722 B) /
// (255 * 15748)
constexpr int64_t kLumaDen = 255 * 10000;
constexpr int64_t kCbDen = 4 * 255 * 18556;  // four pixels of a 2x2 block summed
constexpr int64_t kCrDen = 4 * 255 * 15748;

uint8_t luma(uint32_t p) {
    const int64_t weighted = 2126 * red(p) + 7152 * green(p) + 722 * blue(p);
    return static_cast<uint8_t>((16 * kLumaDen + 219 * weighted + kLumaDen / 2) / kLumaDen);
}
int32_t cb_weight(uint32_t p) {
    return 9278 * static_cast<int32_t>(blue(p)) - 2126 * static_cast<int32_t>(red(p)) -
           7152 * static_cast<int32_t>(green(p));
}
int32_t cr_weight(uint32_t p) {
    return 7874 * static_cast<int32_t>(red(p)) - 7152 * static_cast<int32_t>(green(p)) -
           722 * static_cast<int32_t>(blue(p));
}
// 128 + 224 * sum / den, rounded to nearest with halves up; the numerator is never negative.
uint8_t chroma(int64_t sum, int64_t den) {
    return static_cast<uint8_t>((128 * den + 224 * sum + den / 2) / den);
}
}  // namespace

void frame_to_rgb24(const uint32_t* frame, int scale, uint8_t* out) {
    enlarge_rows(frame, scale, out, GFX_WIDTH * scale * 3, 3, [](uint32_t p, uint8_t* d) {
        d[0] = static_cast<uint8_t>(red(p));
        d[1] = static_cast<uint8_t>(green(p));
        d[2] = static_cast<uint8_t>(blue(p));
    });
}

void frame_to_bgr0(const uint32_t* frame, int scale, uint8_t* out, int stride) {
    enlarge_rows(frame, scale, out, stride, 4, [](uint32_t p, uint8_t* d) {
        d[0] = static_cast<uint8_t>(blue(p));
        d[1] = static_cast<uint8_t>(green(p));
        d[2] = static_cast<uint8_t>(red(p));
        d[3] = 0;
    });
}

void frame_to_yuv420(const uint32_t* frame, int scale, const yuv420_planes& out) {
    const int width = GFX_WIDTH * scale, height = GFX_HEIGHT * scale;

    // Luma: one row per source row, repeated.
    for (int sy = 0; sy < GFX_HEIGHT; sy++) {
        uint8_t* first = out.y + static_cast<ptrdiff_t>(sy) * scale * out.y_stride;
        uint8_t* d = first;
        for (const uint32_t* s = frame + sy * GFX_WIDTH; s < frame + (sy + 1) * GFX_WIDTH; s++) {
            const uint8_t v = luma(*s);
            for (int k = 0; k < scale; k++) *d++ = v;
        }
        for (int k = 1; k < scale; k++) std::memcpy(first + k * out.y_stride, first, width);
    }

    // Chroma: each value covers output columns 2c, 2c + 1 of rows 2r, 2r + 1 (the enlarged
    // frame's sizes are even for every scale), which come from source columns 2c / K and
    // (2c + 1) / K of source rows 2r / K and (2r + 1) / K.
    uint16_t column[2][GFX_WIDTH * kMaxScale / 2];
    for (int c = 0; c < width / 2; c++) {
        column[0][c] = static_cast<uint16_t>(2 * c / scale);
        column[1][c] = static_cast<uint16_t>((2 * c + 1) / scale);
    }
    int32_t cb[2][GFX_WIDTH], cr[2][GFX_WIDTH];
    for (int r = 0; r < height / 2; r++) {
        for (int half = 0; half < 2; half++) {
            const uint32_t* s = frame + (2 * r + half) / scale * GFX_WIDTH;
            for (int x = 0; x < GFX_WIDTH; x++) {
                cb[half][x] = cb_weight(s[x]);
                cr[half][x] = cr_weight(s[x]);
            }
        }
        uint8_t* dcb = out.cb + static_cast<ptrdiff_t>(r) * out.cb_stride;
        uint8_t* dcr = out.cr + static_cast<ptrdiff_t>(r) * out.cr_stride;
        for (int c = 0; c < width / 2; c++) {
            const int c0 = column[0][c], c1 = column[1][c];
            dcb[c] = chroma(int64_t{cb[0][c0]} + cb[0][c1] + cb[1][c0] + cb[1][c1], kCbDen);
            dcr[c] = chroma(int64_t{cr[0][c0]} + cr[0][c1] + cr[1][c0] + cr[1][c1], kCrDen);
        }
    }
}
