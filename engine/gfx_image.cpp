// Images: decoding, unrotated drawing and rotated drawing into a 192-pixel canvas.
#include <stb_image.h>

#include "gfx.h"

void gfx_loadimage(const char* filename, gfx_image* image) {
    int channels_in_file = 0;
    image->data = stbi_load(filename, &image->width, &image->height, &channels_in_file, 4);
}

void gfx_drawimage(uint32_t*, const gfx_image*, int, int) {}

void gfx_rotateimage(uint32_t*, const gfx_image*, double, double, double, double) {}
