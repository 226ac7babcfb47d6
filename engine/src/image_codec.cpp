// The one translation unit that compiles stb_image's decoder and stb_image_write's encoder,
// every format of each, all of it static (see image_codec.h).
#include "image_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "regular_file.h"

namespace {
// The most one allocation of the decoder may take while a picture is being decoded: set from
// the picture's header for each decode. stb grows buffers to what a chunk or a compressed stream
// declares (a 79-byte PNG may ask for 2 GiB); refused, the decode fails cleanly.
thread_local size_t decode_allocation_limit = SIZE_MAX;

void* bounded_malloc(size_t bytes) {
    return bytes <= decode_allocation_limit ? std::malloc(bytes) : nullptr;
}
void* bounded_realloc(void* p, size_t bytes) {
    return bytes <= decode_allocation_limit ? std::realloc(p, bytes) : nullptr;
}
}  // namespace

#define STBI_MALLOC(bytes) bounded_malloc(bytes)
#define STBI_REALLOC(p, bytes) bounded_realloc(p, bytes)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace gfx_detail {

uint8_t* decode_image(const char* filename, int max_side, int max_pixels, int* width, int* height,
                      int channels, bool* too_large) {
    *too_large = false;
    std::FILE* file = fopen_regular_file(filename);
    if (!file) return nullptr;
    uint8_t* pixels = nullptr;
    int w = 0, h = 0, channels_in_file = 0;
    auto within_limits = [&](int cols, int rows) {
        return cols <= max_side && rows <= max_side && int64_t(cols) * rows <= max_pixels;
    };
    // stbi_info_from_file leaves the file where it found it, so the decoder reads it from its
    // start.
    if (stbi_info_from_file(file, &w, &h, &channels_in_file)) {
        if (within_limits(w, h)) {
            decode_allocation_limit = decode_allocation_bound(w, h);
            pixels = stbi_load_from_file(file, width, height, &channels_in_file, channels);
            decode_allocation_limit = SIZE_MAX;
        } else {
            *too_large = true;
        }
    }
    std::fclose(file);
    // The decoder accepts some headers that declare no rows or no columns (a BMP of width or
    // height 0) and returns a buffer for them: that is no picture.
    if (pixels && (*width <= 0 || *height <= 0 || !within_limits(*width, *height))) {
        stbi_image_free(pixels);
        pixels = nullptr;
    }
    return pixels;
}

size_t decode_allocation_bound(int width, int height) {
    if (width <= 0 || height <= 0) return kDecodeSlackBytes;
    return size_t(width) * size_t(height) * kDecodeBytesPerPixel + kDecodeSlackBytes;
}

void free_decoded_image(void* pixels) {
    stbi_image_free(pixels);
}

uint8_t* encode_png(int width, int height, int channels, const void* samples, int stride,
                    int* length) {
    return stbi_write_png_to_mem(static_cast<const unsigned char*>(samples), stride, width, height,
                                 channels, length);
}

void free_encoded_png(uint8_t* png) {
    STBIW_FREE(png);
}

}  // namespace gfx_detail
