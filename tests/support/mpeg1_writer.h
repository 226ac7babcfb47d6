// Writes small video clips with libavcodec's encoders for the video player tests: MPEG-1 in a
// program stream (what the player plays), and files it must refuse or leave unplayed.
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

enum class clip_kind {
    mpeg1_program_stream,
    mpeg1_raw,             // an elementary MPEG-1 video stream, no container
    mpeg2_program_stream,  // MPEG-2 video in a DVD-style program stream
    mpeg4_raw,             // an elementary MPEG-4 part 2 video stream
};

// The same as write_mpeg1 in another container or codec.
bool write_clip(const std::string& path, clip_kind kind, int width, int height, int fps,
                int frame_count, const PaintFn& paint);
