// gfx: the 2D raster library.
//
// Conventions
// - A frame buffer is 640 x 360 packed 32-bit pixels, row-major, row stride 640: pixel (x, y) is
//   dest[y * 640 + x], x to the right, y downwards. The caller's array may be longer (the demo's
//   holds GFX_BUFFER_PIXELS); only the first GFX_FRAME_PIXELS are ever touched here.
// - A pixel is 0xRRGGBBAA (SDL's RGBA8888): red in bits 24..31, green 16..23, blue 8..15 and a
//   low byte that the display ignores. Colour arguments are stored unchanged.
// - Everything clips silently to the frame; nothing is ever written outside it.
// - Rows: every function draws only on the rows of the calling thread's band (bands.h: one
//   frame drawn by several threads, each owning a band), by default the whole frame. A 192-pixel
//   canvas is shared out by the same row numbers.
// - Coordinates, sizes and radii are signed 32-bit. Circles and discs of radius beyond +-32,767
//   draw nothing. Triangles are exact for x coordinates and their differences within +-32,767;
//   any other input, however extreme, is still clipped safely and in bounded time.
// - A 192-pixel canvas (gfx_rotateimage, the video player) is 192 x 192 pixels, row stride 192;
//   gfx_draw_canvas puts one on the screen.
// - Images are decoded RGBA bytes owned by their record until gfx_free_image. A record declared
//   without an initialiser is empty (null data, 0 x 0) and draws nothing.
// - A picture file larger than 8,192 pixels on a side or 16,777,216 pixels in all loads as an
//   empty image, which draws nothing.
#pragma once

#include <cstdint>

constexpr int GFX_WIDTH = 640;
constexpr int GFX_HEIGHT = 360;
constexpr int GFX_FRAME_PIXELS = GFX_WIDTH * GFX_HEIGHT;  // 230,400
constexpr int GFX_BUFFER_PIXELS = 1843200;                // size of the demo's frame buffer
constexpr int GFX_CANVAS_SIZE = 192;                      // side of the rotate/video canvas

// ---- Frame buffer and pixel primitives -------------------------------------------------------
void gfx_cls(uint32_t* dest, uint32_t colour);                           // fill the 640x360 frame
void gfx_putpixel(uint32_t* dest, int x, int y, uint32_t colour);        // one clipped pixel
void gfx_hline(uint32_t* dest, int x1, int x2, int y, uint32_t colour);  // columns x1..x2 of row y
void gfx_fillrect(uint32_t* dest, int x, int y, int w, int h, uint32_t colour);

// ---- Lines, circles and triangles -----------------------------------------------------------
void gfx_line(uint32_t* dest, int x0, int y0, int x1, int y1, uint32_t colour);  // both ends
void gfx_rect(uint32_t* dest, int x, int y, int w, int h, uint32_t colour);      // outline
void gfx_circle(uint32_t* dest, int cx, int cy, int r, uint32_t colour);         // outline
void gfx_fillcircle(uint32_t* dest, int cx, int cy, int r, uint32_t colour);     // solid disc
void gfx_tri(uint32_t* dest, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour);
void gfx_filltri(uint32_t* dest, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour);

// Quarter-circle heights sqrt(1 - (i/1024)^2) in 16.16, rounded through single precision.
extern const int32_t circletab[1024];

// ---- Images ----------------------------------------------------------------------------------
struct gfx_image {
    uint8_t* data = nullptr;  // width * height RGBA texels, top row first; null when not loaded
    int32_t width = 0;
    int32_t height = 0;
};

// Largest picture gfx_loadimage decodes: 8,192 pixels on a side and 16,777,216 pixels (64 MB of
// RGBA) in all, judged from the file's header before any decoding.
constexpr int GFX_IMAGE_MAX_SIDE = 8192;
constexpr int GFX_IMAGE_MAX_PIXELS = 16777216;

// Decodes any picture stb_image reads (PNG, JPEG, BMP, GIF, TGA, PSD, HDR, PIC, PNM) into
// 4-channel RGBA. Prints nothing. A missing or undecodable file leaves data null (width and
// height may keep what they held); a picture over the limits above is not decoded and leaves an
// empty record (null data, 0 x 0). Loading into a record that holds pixels does not free them:
// gfx_free_image first.
void gfx_loadimage(const char* filename, gfx_image* image);
// Frees pixels that gfx_loadimage (or gfx3d_load_model's texture) allocated and empties the
// record; an empty record, or one freed before, is left as it is. Never call it on a record
// whose data the caller supplied, nor on a second copy of a freed record.
void gfx_free_image(gfx_image* image);
// Decodes a picture as gfx_loadimage does, within the same limits, into `channels` (1 to 4)
// samples per pixel as stb_image converts them: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. Returns
// width * height * channels bytes, top row first, to be released with gfx_free_samples, and
// sets *width and *height; null with both 0 when the file is missing, not a regular file,
// undecodable or over the limits. Prints nothing.
uint8_t* gfx_load_samples(const char* filename, int channels, int32_t* width, int32_t* height);
void gfx_free_samples(uint8_t* samples);
// Unrotated, top-left pixel at (x, y); alpha 0 skipped, any other alpha drawn opaque.
void gfx_drawimage(uint32_t* dest, const gfx_image* image, int x, int y);
// Rotated by angle (radians, clockwise on screen) and scaled about (cx, cy) into a 192 x 192
// canvas, nearest source pixel; alpha 0 skipped. Scale 0 and non-finite arguments draw nothing.
// Both drawers draw nothing for a record without pixels (null data), whatever its size.
void gfx_rotateimage(uint32_t* dest, const gfx_image* image, double cx, double cy, double angle,
                     double scale);

// ---- Canvas and output -----------------------------------------------------------------------
// Copies a 192 x 192 canvas (row stride 192) into the frame with its top-left pixel at (x, y),
// every word as it is; the parts outside the frame are cut off.
void gfx_draw_canvas(uint32_t* dest, const uint32_t* canvas, int x, int y);
// Writes the 640 x 360 frame as an 8-bit RGB PNG, what the screen shows (the low byte is
// dropped). Returns false, printing nothing, when the file cannot be written.
bool gfx_save_png(const char* path, const uint32_t* frame);
