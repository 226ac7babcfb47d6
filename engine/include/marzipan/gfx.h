// SPDX-License-Identifier: Zlib
// gfx: the 2D raster library.
//
// Conventions
// - A frame buffer is 640 x 360 packed 32-bit pixels, row-major, row stride 640: pixel (x, y) is
//   dest[y * 640 + x], x to the right, y downwards. The caller's array may be longer (the demo's
//   holds GFX_BUFFER_PIXELS); only the first GFX_FRAME_PIXELS are ever touched here.
// - A pixel is 0xRRGGBBAA (SDL's RGBA8888): red in bits 24..31, green 16..23, blue 8..15 and a
//   low byte that the display ignores. Colour arguments are stored unchanged, except by the
//   blending drawers (see Blending), which combine them with the pixels there.
// - Everything clips silently to the frame; nothing is ever written outside it.
// - Rows: every function draws only on the rows of the calling thread's band (bands.h: one
//   frame drawn by several threads, each owning a band), by default the whole frame. A 192-pixel
//   canvas is shared out by the same row numbers: gfx_rotateimage writes the canvas rows of the
//   band's row numbers, gfx_draw_canvas the frame rows of the band (reading whichever canvas
//   rows land there).
// - Null pointers: a call with a null frame buffer, canvas, image record or path draws, loads
//   or writes nothing (gfx_save_png returns false); gfx_free_image(null) does nothing.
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

// ---- Colours ---------------------------------------------------------------------------------
// 0xRRGGBBAA from channels; each argument is clamped into 0..255 first. gfx_rgb's alpha is 255
// (opaque where a drawer blends, see Blending).
constexpr uint32_t gfx_rgba(int r, int g, int b, int a) {
    const auto channel = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | channel(a);
}
constexpr uint32_t gfx_rgb(int r, int g, int b) {
    return gfx_rgba(r, g, b, 255);
}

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

// ---- Blending --------------------------------------------------------------------------------
// Blended forms of the span, the rectangle fill and the image drawers: the same pixels (same
// clipping, same rows) as their plain forms, combined with what the frame holds instead of
// replacing it. The source's alpha a is the colour's low byte (for images the texel's alpha
// sample). Per channel c of red, green and blue, with d the destination's and s the source's
// byte, in integer arithmetic (/ truncates):
//   alpha:     c = (s * a + d * (255 - a) + 127) / 255           (rounded to nearest)
//   additive:  c = min(255, d + (s * a + 127) / 255)             (saturating)
// and the stored alpha byte, from the destination's alpha byte da:
//   alpha:     a + (da * (255 - a) + 127) / 255                  (coverage, as in "over")
//   additive:  min(255, da + a)
// So a = 0 leaves every pixel as it was, and an alpha draw with a = 255 stores the colour itself
// (r, g, b and alpha 255).
void gfx_hline_alpha(uint32_t* dest, int x1, int x2, int y, uint32_t colour);
void gfx_hline_add(uint32_t* dest, int x1, int x2, int y, uint32_t colour);
void gfx_fillrect_alpha(uint32_t* dest, int x, int y, int w, int h, uint32_t colour);
void gfx_fillrect_add(uint32_t* dest, int x, int y, int w, int h, uint32_t colour);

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
// Blended forms of both drawers (see Blending): each texel blends with its own alpha sample.
void gfx_drawimage_alpha(uint32_t* dest, const gfx_image* image, int x, int y);
void gfx_drawimage_add(uint32_t* dest, const gfx_image* image, int x, int y);
void gfx_rotateimage_alpha(uint32_t* dest, const gfx_image* image, double cx, double cy,
                           double angle, double scale);
void gfx_rotateimage_add(uint32_t* dest, const gfx_image* image, double cx, double cy, double angle,
                         double scale);

// ---- Images into the frame -------------------------------------------------------------------
// gfx_rotateimage's mapping into the 640 x 360 frame: every frame pixel (x, y) of the turned
// picture's bounding box takes the source pixel nearest to
//   u = (x - cx) / scale * cos(angle) + (y - cy) / scale * sin(angle) + width / 2
//   v = (y - cy) / scale * cos(angle) - (x - cx) / scale * sin(angle) + height / 2
// (halves away from zero), exactly as the canvas rotation computes it; alpha 0 is skipped, any
// other alpha drawn opaque with alpha byte 0. Without wrap, pixels outside the picture keep their
// values; with wrap the picture repeats without end (u modulo width, v modulo height), so every
// pixel of the frame is drawn: a full-screen rotozoomer in one call. Scale 0, non-finite
// arguments and a record without pixels draw nothing.
void gfx_drawimage_rotated(uint32_t* dest, const gfx_image* image, double cx, double cy,
                           double angle, double scale, bool wrap);

// ---- Text ------------------------------------------------------------------------------------
// A monospace font: a picture holding glyphs of glyph_width x glyph_height pixels in a grid,
// `columns` glyphs to a row, the glyph of code first_code top left, then left to right and top
// to bottom. A sheet pixel is ink where its alpha sample is not 0 and it is not black (so both
// white-on-black and white-on-transparent sheets work).
struct gfx_font {
    gfx_image sheet;
    int32_t glyph_width = 0;
    int32_t glyph_height = 0;
    int32_t first_code = 0;
    int32_t columns = 0;
};

// Loads the sheet through gfx_loadimage (same formats and limits) and sets the layout. Returns
// false, leaving an empty font (which draws nothing), when the picture does not load or cannot
// hold one row of `columns` glyphs; the glyphs are the whole rows of cells the picture holds.
// As with gfx_loadimage, loading into a font that holds a sheet does not free it.
bool gfx_loadfont(const char* filename, int glyph_width, int glyph_height, int first_code,
                  int columns, gfx_font* font);
// Frees a sheet that gfx_loadfont loaded and empties the record; null is ignored. Never call it
// on a font whose sheet the caller supplied.
void gfx_free_font(gfx_font* font);

// Draws the NUL-terminated text in one colour (stored unchanged) with its first glyph's top-left
// pixel at (x, y), one cell of glyph_width per byte; "\n" returns to x one glyph_height lower.
// A null font is the built-in 8 x 8 font (codes 32 to 126, no file needed). A byte the font has
// no glyph for (any code of the built-in font outside 32..126, multi-byte UTF-8 included) leaves
// its cell blank and the text goes on. Clipped to the frame at every edge; a null text, or a
// font whose layout does not fit its sheet, draws nothing.
void gfx_text(uint32_t* dest, const gfx_font* font, int x, int y, const char* text,
              uint32_t colour);
constexpr int GFX_FONT_SIZE = 8;  // the built-in font's glyph width and height

// ---- Canvas and output -----------------------------------------------------------------------
// Copies a 192 x 192 canvas (row stride 192) into the frame with its top-left pixel at (x, y),
// every word as it is; the parts outside the frame (or the calling thread's band) are cut off.
// In bands each band copies into its own frame rows, reading canvas rows that other bands may
// draw: gfx_band_sync between drawing a canvas and copying it.
void gfx_draw_canvas(uint32_t* dest, const uint32_t* canvas, int x, int y);
// Writes the 640 x 360 frame as an 8-bit RGB PNG, what the screen shows (the low byte is
// dropped). The file is written under a temporary name in the same directory, flushed to the
// disk and renamed to path only when every write and the close have succeeded, so path holds
// either the whole picture or what it held before. Returns false, printing nothing and leaving
// no temporary file, when the file cannot be written, and when path names a directory, a device
// or a FIFO.
bool gfx_save_png(const char* path, const uint32_t* frame);
