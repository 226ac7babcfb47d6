// The one translation unit that compiles stb_image's decoder and stb_image_write's encoder,
// every format of each, all of it static (see image_codec.h).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "image_codec.h"

namespace gfx_detail {

uint8_t* decode_image(const char* filename, int* width, int* height, int channels) {
    int channels_in_file = 0;
    return stbi_load(filename, width, height, &channels_in_file, channels);
}

void free_decoded_image(void* pixels) {
    stbi_image_free(pixels);
}

bool encode_png(const char* path, int width, int height, int channels, const void* samples,
                int stride) {
    return stbi_write_png(path, width, height, channels, samples, stride) != 0;
}

}  // namespace gfx_detail
