// PNG encoding for `capture` (stb_image_write, kept in its own translation unit).
#pragma once

#include <cstdint>
#include <vector>

// Encodes width x height pixels of `channels` bytes each, rows `stride` bytes apart.
std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int channels,
                                int stride);
