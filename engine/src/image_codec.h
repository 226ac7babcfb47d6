// The engine's own copies of stb_image and stb_image_write, compiled with internal linkage so
// that a program linking the engine may compile its own stb without duplicate symbols. Only
// these wrappers reach the rest of the engine.
#pragma once

#include <cstdint>

namespace gfx_detail {

// stbi_load: `channels` samples per pixel, null on failure.
uint8_t* decode_image(const char* filename, int* width, int* height, int channels);
// stbi_image_free.
void free_decoded_image(void* pixels);
// stbi_write_png of `channels` samples per pixel, rows `stride` bytes apart; false on failure.
bool encode_png(const char* path, int width, int height, int channels, const void* samples,
                int stride);

}  // namespace gfx_detail
