// Images: decoding and freeing, unrotated drawing, rotated drawing into a 192-pixel canvas,
// the canvas copied to the frame, and the frame written as PNG.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "band_rows.h"
#include "file_replace.h"
#include "image_codec.h"
#include <marzipan/gfx.h>

namespace {

// RGBA samples to 0xRRGGBB00; alpha only decides whether the pixel is drawn at all.
inline uint32_t to_pixel(const uint8_t* rgba) {
    return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8;
}

bool has_pixels(const gfx_image* image) {
    return image && image->data != nullptr && image->width > 0 && image->height > 0;
}

// floor/ceil results clamped to [-1, 192] before the conversion, so that no out-of-range double
// is ever converted; -1 and 192 still lie outside the canvas.
inline int to_canvas_bound(double v) {
    constexpr double kOutside = GFX_CANVAS_SIZE;
    return int(v < -1.0 ? -1.0 : v > kOutside ? kOutside : v);
}

}  // namespace

// The size is read from the header before anything is decoded: the decoders allocate what the
// header declares and zero-fill what the file lacks, so a few bytes could cost gigabytes.
void gfx_loadimage(const char* filename, gfx_image* image) {
    if (!image) return;
    image->data = nullptr;
    int width = 0, height = 0;
    bool too_large = false;
    uint8_t* pixels = gfx_detail::decode_image(filename, GFX_IMAGE_MAX_SIDE, GFX_IMAGE_MAX_PIXELS,
                                               &width, &height, 4, &too_large);
    if (pixels) {
        image->data = pixels;
        image->width = width;
        image->height = height;
    } else if (too_large) {
        image->width = 0;
        image->height = 0;
    }
}

void gfx_free_image(gfx_image* image) {
    if (!image) return;
    gfx_detail::free_decoded_image(image->data);
    *image = gfx_image{};
}

void gfx_drawimage(uint32_t* dest, const gfx_image* image, int x, int y) {
    if (!dest || !has_pixels(image)) return;
    // Source rows and columns that land in the frame (in the calling thread's band), in 64 bits
    // so that y + i cannot overflow.
    const auto rows = gfx_band_detail::band_rows();
    const int64_t row_first = std::max<int64_t>(0, int64_t(rows.first) - y);
    const int64_t row_end = std::min<int64_t>(image->height, int64_t(rows.end) - y);
    const int64_t col_first = x < 0 ? -int64_t(x) : 0;
    const int64_t col_end = std::min<int64_t>(image->width, int64_t(GFX_WIDTH) - x);
    const size_t stride = size_t(image->width) * 4;
    for (int64_t i = row_first; i < row_end; i++) {
        const uint8_t* src = image->data + size_t(i) * stride;
        uint32_t* row = dest + (y + i) * GFX_WIDTH;
        for (int64_t j = col_first; j < col_end; j++) {
            const uint8_t* texel = src + j * 4;
            if (texel[3] != 0) row[x + j] = to_pixel(texel);
        }
    }
}

// Every canvas pixel of the turned picture's bounding box is mapped back into the picture and
// takes the nearest source pixel (halves away from zero). Bounds and source coordinates that are
// not finite or fall outside their ranges are rejected before any conversion to an integer.
void gfx_rotateimage(uint32_t* dest, const gfx_image* image, double cx, double cy, double angle,
                     double scale) {
    if (!dest || !has_pixels(image) || scale == 0) return;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle) || !std::isfinite(scale))
        return;
    const double width = image->width, height = image->height;
    const double hw = width / 2.0, hh = height / 2.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double e1 = std::fabs(scale * hw * c), e2 = std::fabs(scale * hh * s);
    const double e3 = std::fabs(scale * hh * c), e4 = std::fabs(scale * hw * s);
    const double left = std::floor(cx - e1 - e2), right = std::ceil(cx + e1 + e2);
    const double top = std::floor(cy - e3 - e4), bottom = std::ceil(cy + e3 + e4);
    if (std::isnan(left) || std::isnan(right) || std::isnan(top) || std::isnan(bottom)) return;
    const int x0 = std::max(to_canvas_bound(left), 0);
    const int x1 = std::min(to_canvas_bound(right), GFX_CANVAS_SIZE - 1);
    // Canvas rows are shared out among bands like frame rows.
    const auto rows = gfx_band_detail::band_rows();
    const int y0 = std::max(to_canvas_bound(top), rows.first);
    const int y1 = std::min({to_canvas_bound(bottom), GFX_CANVAS_SIZE - 1, rows.end - 1});

    for (int y = y0; y <= y1; y++) {
        const double dy = (y - cy) / scale;
        for (int x = x0; x <= x1; x++) {
            const double dx = (x - cx) / scale;
            const double u = std::round(dx * c + dy * s + hw);
            const double v = std::round(dy * c - dx * s + hh);
            if (!(u >= 0 && u < width && v >= 0 && v < height)) continue;  // NaN fails too
            const uint8_t* texel = image->data + (size_t(v) * size_t(image->width) + size_t(u)) * 4;
            if (texel[3] != 0) dest[y * GFX_CANVAS_SIZE + x] = to_pixel(texel);
        }
    }
}

void gfx_draw_canvas(uint32_t* dest, const uint32_t* canvas, int x, int y) {
    if (!dest || !canvas) return;
    // Canvas rows and columns that land in the frame (in the calling thread's band), in 64 bits
    // so that x + j cannot overflow.
    const auto rows = gfx_band_detail::band_rows();
    const int64_t row_first = std::max<int64_t>(0, int64_t(rows.first) - y);
    const int64_t row_end = std::min<int64_t>(GFX_CANVAS_SIZE, int64_t(rows.end) - y);
    const int64_t col_first = std::max<int64_t>(0, -int64_t(x));
    const int64_t col_end = std::min<int64_t>(GFX_CANVAS_SIZE, int64_t(GFX_WIDTH) - x);
    if (row_first >= row_end || col_first >= col_end) return;
    for (int64_t i = row_first; i < row_end; i++)
        std::copy(canvas + i * GFX_CANVAS_SIZE + col_first, canvas + i * GFX_CANVAS_SIZE + col_end,
                  dest + (y + i) * GFX_WIDTH + x + col_first);
}

bool gfx_save_png(const char* path, const uint32_t* frame) {
    if (!path || !frame) return false;
    const std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[size_t(GFX_FRAME_PIXELS) * 3]);
    if (!rgb) return false;
    for (size_t i = 0; i < size_t(GFX_FRAME_PIXELS); i++) {
        rgb[3 * i] = uint8_t(frame[i] >> 24);
        rgb[3 * i + 1] = uint8_t(frame[i] >> 16);
        rgb[3 * i + 2] = uint8_t(frame[i] >> 8);
    }
    int length = 0;
    uint8_t* png =
        gfx_detail::encode_png(GFX_WIDTH, GFX_HEIGHT, 3, rgb.get(), GFX_WIDTH * 3, &length);
    if (!png) return false;
    const bool written = gfx_detail::replace_file(path, png, size_t(length));
    gfx_detail::free_encoded_png(png);
    return written;
}
