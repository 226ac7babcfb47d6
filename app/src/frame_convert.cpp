#include "frame_convert.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "frame_scale.h"
#include <marzipan/gfx.h>

namespace {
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
//   Y' = 16 + 219 * (2126 R + 7152 G + 722 B) / (255 * 10000)
//   Cb = 128 + 224 * (9278 B - 2126 R - 7152 G) / (255 * 18556)
//   Cr = 128 + 224 * (7874 R - 7152 G - 722 B) / (255 * 15748)
// Reduced by their common factors (and doubled where the denominator is odd, so that adding
// half of it stays whole), the rounded quotients fit unsigned 32-bit arithmetic, which
// compilers turn into multiplications. For Cb and Cr, s is the sum of the weights of a 2x2
// block's four pixels, four times their mean:
//   Y' = floor((14025000 + 73 w) / 850000),         w = 2126 R + 7152 G + 722 B
//   Cb = floor((257 * 1182945 + 28 s) / 2365890),  s = sum of 9278 B - 2126 R - 7152 G
//   Cr = floor((257 * 1003935 + 28 s) / 2007870),  s = sum of 7874 R - 7152 G - 722 B
// Both chroma numerators stay within 0..2^31 for every s the weights allow.
uint8_t luma(uint32_t p) {
    const uint32_t w = 2126 * red(p) + 7152 * green(p) + 722 * blue(p);
    return static_cast<uint8_t>((14025000u + 73 * w) / 850000u);
}
int32_t cb_weight(uint32_t p) {
    return 9278 * static_cast<int32_t>(blue(p)) - 2126 * static_cast<int32_t>(red(p)) -
           7152 * static_cast<int32_t>(green(p));
}
int32_t cr_weight(uint32_t p) {
    return 7874 * static_cast<int32_t>(red(p)) - 7152 * static_cast<int32_t>(green(p)) -
           722 * static_cast<int32_t>(blue(p));
}
uint8_t cb_of_block(int32_t s) {
    return static_cast<uint8_t>(static_cast<uint32_t>(257 * 1182945 + 28 * s) / 2365890u);
}
uint8_t cr_of_block(int32_t s) {
    return static_cast<uint8_t>(static_cast<uint32_t>(257 * 1003935 + 28 * s) / 2007870u);
}

// One source row's chroma weights summed over the two output columns of each chroma value:
// value c covers output columns 2c and 2c + 1, which come from source columns 2c / S and
// (2c + 1) / S. Kept while consecutive chroma rows need it.
template <int S>
struct pair_row {
    static constexpr int kValues = GFX_WIDTH * S / 2;
    int row = -1;
    int32_t cb[kValues], cr[kValues];
    void fill(const uint32_t* frame, int y) {
        if (row == y) return;
        row = y;
        int32_t wb[GFX_WIDTH], wr[GFX_WIDTH];
        const uint32_t* s = frame + y * GFX_WIDTH;
        for (int x = 0; x < GFX_WIDTH; x++) {
            wb[x] = cb_weight(s[x]);
            wr[x] = cr_weight(s[x]);
        }
        // Every S values cover two source columns in the same pattern: with j fixed, the
        // offsets are constants.
        for (int g = 0; g < GFX_WIDTH / 2; g++)
            for (int j = 0; j < S; j++) {
                const int x0 = 2 * g + 2 * j / S, x1 = 2 * g + (2 * j + 1) / S;
                cb[g * S + j] = wb[x0] + wb[x1];
                cr[g * S + j] = wr[x0] + wr[x1];
            }
    }
};

// One instance per scale, so that every division by the scale is by a constant.
template <int S>
void yuv420_at_scale(const uint32_t* frame, const yuv420_planes& out) {
    constexpr int kWidth = GFX_WIDTH * S, kHeight = GFX_HEIGHT * S;

    // Luma: one row per source row, repeated.
    for (int sy = 0; sy < GFX_HEIGHT; sy++) {
        uint8_t values[GFX_WIDTH];
        const uint32_t* s = frame + sy * GFX_WIDTH;
        for (int x = 0; x < GFX_WIDTH; x++) values[x] = luma(s[x]);
        uint8_t* first = out.y + static_cast<ptrdiff_t>(sy) * S * out.y_stride;
        for (int x = 0; x < GFX_WIDTH; x++)
            for (int k = 0; k < S; k++) first[x * S + k] = values[x];
        for (int k = 1; k < S; k++) std::memcpy(first + k * out.y_stride, first, kWidth);
    }

    // Chroma: value row r covers output rows 2r and 2r + 1 (the enlarged sizes are even for
    // every scale), which come from source rows 2r / S and (2r + 1) / S.
    static thread_local pair_row<S> rows[2];
    rows[0].row = rows[1].row = -1;
    for (int r = 0; r < kHeight / 2; r++) {
        const int y0 = 2 * r / S, y1 = (2 * r + 1) / S;
        // Source rows only advance: the cached row that is not y0 can take y1.
        pair_row<S>& top = rows[1].row == y0 ? rows[1] : rows[0];
        top.fill(frame, y0);
        pair_row<S>& other = &top == &rows[0] ? rows[1] : rows[0];
        if (y1 != y0) other.fill(frame, y1);
        const pair_row<S>& bottom = y1 == y0 ? top : other;
        uint8_t* dcb = out.cb + static_cast<ptrdiff_t>(r) * out.cb_stride;
        uint8_t* dcr = out.cr + static_cast<ptrdiff_t>(r) * out.cr_stride;
        for (int c = 0; c < kWidth / 2; c++) {
            dcb[c] = cb_of_block(top.cb[c] + bottom.cb[c]);
            dcr[c] = cr_of_block(top.cr[c] + bottom.cr[c]);
        }
    }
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
    // B, G, R, 0 in memory is 0x00RRGGBB read as a little-endian word.
    static_assert(std::endian::native == std::endian::little, "bgr0 is written as 32-bit words");
    frame_scale_xrgb(frame, scale, {0, 0, GFX_WIDTH * scale, GFX_HEIGHT * scale}, out, stride);
}

void frame_to_yuv420(const uint32_t* frame, int scale, const yuv420_planes& out) {
    switch (scale) {
        case 1:
            return yuv420_at_scale<1>(frame, out);
        case 2:
            return yuv420_at_scale<2>(frame, out);
        case 3:
            return yuv420_at_scale<3>(frame, out);
        case 4:
            return yuv420_at_scale<4>(frame, out);
        case 5:
            return yuv420_at_scale<5>(frame, out);
        case 6:
            return yuv420_at_scale<6>(frame, out);
    }
}
