// Writes 0xRRGGBBAA pixel buffers as opaque PNG files, to look at what a test drew.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels (row stride `width`) to path; returns false on failure.
bool write_frame_png(const std::string& path, const uint32_t* pixels, int width, int height);
