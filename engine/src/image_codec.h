// The engine's own copies of stb_image and stb_image_write, compiled with internal linkage so
// that a program linking the engine may compile its own stb without duplicate symbols. Only
// these wrappers reach the rest of the engine.
#pragma once

#include <cstdint>

namespace gfx_detail {

// Decodes the picture in filename to `channels` samples per pixel; null on failure. The size is
// read from the file's header first, and a picture over max_side on a side or max_pixels in
// all is not decoded (*too_large set): the decoders allocate what a header declares and
// zero-fill what the file lacks, so a few bytes could otherwise cost gigabytes.
uint8_t* decode_image(const char* filename, int max_side, int max_pixels, int* width, int* height,
                      int channels, bool* too_large);
// stbi_image_free.
void free_decoded_image(void* pixels);
// A PNG file of `channels` samples per pixel, rows `stride` bytes apart, in memory: *length bytes
// to be released with free_encoded_png; null on failure.
uint8_t* encode_png(int width, int height, int channels, const void* samples, int stride,
                    int* length);
void free_encoded_png(uint8_t* png);

}  // namespace gfx_detail
