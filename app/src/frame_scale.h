// A 640x360 frame of 0xRRGGBBAA pixels enlarged K times by whole pixels (nearest neighbour) into
// 32-bit 0x00RRGGBB pixels (XRGB8888: the layout of a depth-24 X11 window's surface, and
// FFmpeg's bgr0 on a little-endian machine). Shared by the window's present and the recorder.
#pragma once

#include <cstddef>
#include <cstdint>

// The part of the enlarged picture (640K x 360K) to write: columns x0..x1 - 1, rows y0..y1 - 1.
struct frame_scale_part {
    int x0, y0, x1, y1;
};

// How the pixels are stored: through the caches, for a destination read next by this thread
// (an encoder), or streamed past them, for one that another process reads next (a window's
// shared-memory image, which its X server last read on another core): a cached store would
// first fetch each line back from there.
enum class frame_scale_stores { cached, streaming };

// Writes `part` of the frame enlarged `scale` times (1 or more) to dest (4-byte aligned), the
// part's top-left pixel first, rows `stride` bytes apart. Each pixel is (p >> 8) | fill: fill
// 0xFF000000 makes an opaque ARGB8888 pixel, 0 an XRGB8888 one. A part outside the picture is
// clipped to it.
void frame_scale_xrgb(const uint32_t* frame, int scale, frame_scale_part part, uint8_t* dest,
                      ptrdiff_t stride, uint32_t fill = 0,
                      frame_scale_stores stores = frame_scale_stores::cached);
