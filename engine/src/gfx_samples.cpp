// Pictures decoded to a chosen number of samples per pixel, within the image limits.
#include "image_codec.h"
#include <marzipan/gfx.h>

uint8_t* gfx_load_samples(const char* filename, int channels, int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    bool too_large = false;
    uint8_t* samples = nullptr;
    if (channels >= 1 && channels <= 4)
        samples = gfx_detail::decode_image(filename, GFX_IMAGE_MAX_SIDE, GFX_IMAGE_MAX_PIXELS, &w,
                                           &h, channels, &too_large);
    if (width) *width = samples ? w : 0;
    if (height) *height = samples ? h : 0;
    return samples;
}

void gfx_free_samples(uint8_t* samples) {
    gfx_detail::free_decoded_image(samples);
}
