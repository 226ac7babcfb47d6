/*
 * Passes RGBA rows to stb, tightly packed at width * 4 bytes.
 */
#include "png_write.h"

#include <stb_image_write.h>

bool write_png_rgba(const char* path, int width, int height, const uint8_t* rgba) {
    return stbi_write_png(path, width, height, 4, rgba, width * 4) != 0;
}
