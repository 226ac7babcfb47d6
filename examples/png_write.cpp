#include "png_write.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool write_png_rgba(const char* path, int width, int height, const uint8_t* rgba) {
    return stbi_write_png(path, width, height, 4, rgba, width * 4) != 0;
}

bool write_png_frame(const char* path, int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size() / 3; i++) {
        rgb[3 * i] = pixels[i] >> 24;
        rgb[3 * i + 1] = pixels[i] >> 16;
        rgb[3 * i + 2] = pixels[i] >> 8;
    }
    return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}
