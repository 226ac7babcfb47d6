// PNG output for the examples: RGBA bytes, or a 0xRRGGBBAA frame written opaque.
#pragma once

#include <cstdint>

bool write_png_rgba(const char* path, int width, int height, const uint8_t* rgba);
bool write_png_frame(const char* path, int width, int height, const uint32_t* pixels);
