// The test-only PNG writer: frames in, RGB files out.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <vector>

#include "gfx3d_target.h"

// Shifts the colour bytes out of each pixel, top byte first, and drops the low one. Rows are
// packed without padding; false means stb could not write.
bool write_frame_png(const char* path, const uint32_t* frame) {
    std::vector<unsigned char> rgb(GFX_FRAME_PIXELS * 3);
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        rgb[3 * i] = frame[i] >> 24;
        rgb[3 * i + 1] = frame[i] >> 16;
        rgb[3 * i + 2] = frame[i] >> 8;
    }
    return stbi_write_png(path, GFX_WIDTH, GFX_HEIGHT, 3, rgb.data(), GFX_WIDTH * 3) != 0;
}
