// Rotated, scaled images: into the frame (optionally tiled, for full-screen rotozoomers) and the
// blended forms of the canvas rotation.
#include "gfx_blend_ops.h"
#include "gfx_rotate_walk.h"
#include <marzipan/gfx.h>

using gfx_rotate_detail::rotate_walk;
using namespace gfx_blend_detail;

void gfx_drawimage_rotated(uint32_t* dest, const gfx_image* image, double cx, double cy,
                           double angle, double scale, bool wrap) {
    // With wrap every pixel of the band is visited and the picture repeats across it; copy_texel
    // still skips texels of alpha 0.
    rotate_walk<copy_texel, GFX_WIDTH, GFX_HEIGHT>(dest, image, cx, cy, angle, scale, wrap);
}

// dest is a canvas with rows of GFX_CANVAS_SIZE pixels, not a frame. The walk visits each canvas
// pixel at most once per call, so none is blended twice.
void gfx_rotateimage_alpha(uint32_t* dest, const gfx_image* image, double cx, double cy,
                           double angle, double scale) {
    rotate_walk<alpha_texel, GFX_CANVAS_SIZE, GFX_CANVAS_SIZE>(dest, image, cx, cy, angle, scale,
                                                               false);
}

void gfx_rotateimage_add(uint32_t* dest, const gfx_image* image, double cx, double cy, double angle,
                         double scale) {
    // Wrap is off, so canvas pixels that map outside the picture keep their value.
    rotate_walk<add_texel, GFX_CANVAS_SIZE, GFX_CANVAS_SIZE>(dest, image, cx, cy, angle, scale,
                                                             false);
}
