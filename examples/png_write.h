// PNG output for the examples' build-time pictures: RGBA bytes as they are. (Frames are written
// with the engine's gfx_save_png.)
#pragma once

#include <cstdint>

bool write_png_rgba(const char* path, int width, int height, const uint8_t* rgba);
