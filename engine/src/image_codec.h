// The engine's own copies of stb_image and stb_image_write, compiled with internal linkage so
// that a program linking the engine may compile its own stb without duplicate symbols. Only
// these wrappers reach the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx_detail {

// Decodes the picture in filename to `channels` samples per pixel; null on failure. Only a
// regular file is read (see regular_file.h). The size is read from the file's header first, and
// a picture over max_side on a side or max_pixels in all is not decoded (*too_large set): the
// decoders allocate what a header declares and zero-fill what the file lacks, so a few bytes
// could otherwise cost gigabytes. While it decodes, no single allocation of the decoder exceeds
// decode_allocation_bound of the header's size: a chunk or compressed stream that would need
// more fails the decode.
uint8_t* decode_image(const char* filename, int max_side, int max_pixels, int* width, int* height,
                      int channels, bool* too_large);
// 16 bytes per pixel covers the largest buffer any decoder needs for a picture (4 channels of
// float for HDR, of 16-bit samples and filter bytes for PNG) and 1 MiB the fixed tables.
constexpr size_t kDecodeBytesPerPixel = 16;
constexpr size_t kDecodeSlackBytes = size_t(1) << 20;
size_t decode_allocation_bound(int width, int height);
// stbi_image_free.
void free_decoded_image(void* pixels);
// A PNG file of `channels` samples per pixel, rows `stride` bytes apart, in memory: *length bytes
// to be released with free_encoded_png; null on failure.
uint8_t* encode_png(int width, int height, int channels, const void* samples, int stride,
                    int* length);
void free_encoded_png(uint8_t* png);

}  // namespace gfx_detail
