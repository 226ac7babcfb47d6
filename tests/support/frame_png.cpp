// The one test translation unit that compiles stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/frame_png.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <vector>

bool write_frame_png(const std::string& path, const uint32_t* pixels, int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; i++) {
        // Red is the top byte and alpha the lowest, which is dropped: 0x12345678 becomes the bytes
        // 0x12, 0x34, 0x56.
        rgb[i * 3 + 0] = uint8_t(pixels[i] >> 24);
        rgb[i * 3 + 1] = uint8_t(pixels[i] >> 16);
        rgb[i * 3 + 2] = uint8_t(pixels[i] >> 8);
    }
    // Rows are packed without padding, so the stride is three bytes per pixel; stb returns 0 on
    // failure.
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}
