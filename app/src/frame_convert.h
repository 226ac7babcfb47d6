// A 640x360 frame of 0xRRGGBBAA pixels enlarged K times by whole pixels (nearest neighbour) into
// the pixel formats the recordings carry. The alpha byte is ignored everywhere: the display
// ignores it, and lit 3D pixels carry alpha 0.
#pragma once

#include <cstdint>

// Packed R, G, B bytes, rows of 640*K*3 bytes, 360*K rows.
void frame_to_rgb24(const uint32_t* frame, int scale, uint8_t* out);
// B, G, R, 0 bytes per pixel (FFmpeg's bgr0), rows `stride` bytes apart.
void frame_to_bgr0(const uint32_t* frame, int scale, uint8_t* out, int stride);

// Y'CbCr 4:2:0 planes, BT.709 coefficients, limited range (Y' 16..235, Cb and Cr 16..240).
// Every value is the exact rational result rounded to nearest (halves up): Y' per pixel, Cb
// and Cr from the mean of the 2x2 pixel block they cover (chroma sited at the block's centre).
struct yuv420_planes {
    uint8_t* y;
    uint8_t* cb;
    uint8_t* cr;
    int y_stride, cb_stride, cr_stride;
};
void frame_to_yuv420(const uint32_t* frame, int scale, const yuv420_planes& out);
