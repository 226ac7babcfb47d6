// Frame files of `capture`: the frame as an RGB PNG and as raw little-endian pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "frame_00001.png" for k = 1 and ext = "png": five digits at least.
std::string frame_file_name(uint32_t k, const char* ext);
// The 640x360 frame as 8-bit RGB, each pixel 0xRRGGBBAA giving R, G, B (alpha dropped).
bool write_frame_png(const std::string& path, const uint32_t* frame);
// The 640x360 frame's 230,400 pixels as little-endian uint32, row by row (921,600 bytes).
bool write_frame_raw(const std::string& path, const uint32_t* frame);
// Creates `dir` if missing and proves a file can be created in it; false with a reason if not.
bool prepare_out_dir(const std::string& dir, std::string* error);
// Writes bytes (at least one) to path under a temporary name, then renames it: a failed write
// leaves no partial file under the final name.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
