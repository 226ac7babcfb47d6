// video: plays an MPEG-1 file picture by picture against a millisecond clock.
//
// Conventions
// - The destination is a 192-pixel canvas: 192 x 192 pixels of 4 bytes, row stride 768 bytes.
//   For each pixel red goes to byte 3, green to byte 2, blue to byte 1; byte 0 is left as it
//   was, so a little-endian read gives 0xRRGGBBAA with the caller's alpha kept. Pictures wider
//   or taller than the canvas are cut at its edges.
// - Audio in the file is not decoded. The player does not rewind at the end of the stream.
// - The decoder and its file stay open for the rest of the run; there is no close operation.
#pragma once

#include <cstdint>

struct video_decoder;  // opaque decoder handle (see video_decoder.h)
struct video_picture;  // a decoded picture, owned by the decoder

struct video_player {
    video_decoder* plm;          // null after a failed open
    video_picture* frame;        // last decoded picture, null when the last decode gave none
    double next_frame_time;      // ms on the caller's clock; 0.0 = not started
    double frame_duration;       // ms per frame = 1000 / frame rate
};

// Opens filename; prints "Could not load video\n" and leaves plm null when it cannot.
void video_open(const char* filename, video_player* player);
// Decodes the frames due at `time` (ms) and converts the last of them into dest (a canvas as
// above). Does nothing for a player whose open failed.
void video_frame(video_player* player, uint8_t* dest, uint32_t time);
