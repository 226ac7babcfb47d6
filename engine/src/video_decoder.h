// video_decoder: the engine's own MPEG-1 decoding adapter over FFmpeg (libavformat, libavcodec,
// libswscale), private to the engine. It offers exactly what the video player relies on.
//
// Conventions
// - A decoder owns its file, its codec state, the one picture it hands out and a conversion
//   buffer sized for the largest canvas, all allocated by video_decoder_open. Decoding allocates
//   nothing per frame beyond what FFmpeg itself recycles.
// - Only the best video stream is decoded; every other stream is skipped unread once audio is
//   switched off. FFmpeg's own log output is silenced.
// - Decoding never rewinds: after the last picture every call returns null.
#pragma once

#include <cstdint>

#include <marzipan/video.h>

constexpr int VIDEO_DECODER_MAX_SIDE = 192;  // widest and tallest region ever converted

struct video_decoder;  // opaque
struct video_picture;  // a decoded picture, owned by its decoder, valid until the next decode

// Opens and probes filename; null when it is not a regular file (checked without blocking),
// when FFmpeg cannot open or probe it, or when its pictures are over VIDEO_MAX_PICTURE_PIXELS
// (video.h). A file without a usable video stream opens, reports a frame rate of 0 and never
// yields a picture. A picture over the limit later in the stream is not decoded: playback ends
// there.
video_decoder* video_decoder_open(const char* filename);
// Releases everything the decoder owns. The player never closes; tests and tools may.
void video_decoder_close(video_decoder* decoder);

// Frames per second of the video stream; 0 without one. Rates above 1000 read as 1000, so a
// frame step never has more than about a thousand frames to catch up per second of lag.
double video_decoder_framerate(const video_decoder* decoder);
// Stops the demuxer from reading anything but the video stream. Audio is never decoded.
void video_decoder_disable_audio(video_decoder* decoder);
// The next picture in display order, or null at the end of the stream (the decoder is drained
// at end of file so the last pictures come out) or after an unrecoverable error.
video_picture* video_decoder_next(video_decoder* decoder);

// Writes the picture into dest, row stride `stride` bytes: red into byte 3, green into byte 2,
// blue into byte 1 of each 4-byte pixel, byte 0 untouched. Only the top-left
// min(width, max_columns, 192) x min(height, max_rows, 192) pixels are written: the rest of a
// larger picture is cut off, never scaled.
void video_picture_to_rgbx(const video_picture* picture, uint8_t* dest, int stride, int max_columns,
                           int max_rows);
