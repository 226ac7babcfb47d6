// Writes small MPEG-1 clips (program stream, libavcodec's encoder) for the video player tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct Rgb {
    uint8_t r, g, b;
};

// Pixel (x, y) of picture `frame` (counted from 0).
using PaintFn = std::function<Rgb(int frame, int x, int y)>;

// Encodes frame_count pictures of width x height at fps frames per second (a rate MPEG-1
// allows: 24, 25, 30, ...) into path, with B-pictures so that decoding reorders and the last
// pictures only come out when the decoder is drained. False on any failure.
bool write_mpeg1(const std::string& path, int width, int height, int fps, int frame_count,
                 const PaintFn& paint);
