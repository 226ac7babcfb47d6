// SPDX-License-Identifier: Zlib
// video: plays an MPEG-1 file picture by picture against a millisecond clock.
//
// Conventions
// - The destination is a 192-pixel canvas: 192 rows of 768 bytes (192 pixels of 4 bytes). For
//   each pixel red goes to byte 3, green to byte 2, blue to byte 1; byte 0 is left as it was, so
//   a little-endian read gives 0xRRGGBBAA with the caller's alpha kept. A picture wider or
//   taller than the canvas is cut at its right and bottom edges; nothing is ever written past
//   row 191 or column 191. A smaller picture leaves the rest of the canvas untouched.
// - Time is the caller's clock in milliseconds. The first step shows the first picture whatever
//   the time; later steps decode the pictures that have fallen due, at most
//   VIDEO_MAX_DECODES_PER_FRAME of them (the rest wait for the next steps), and show only the
//   last one. A lag of more than 1000 ms is not caught up: the next picture is shown and the
//   schedule restarts from the current time. So does a clock that falls more than 1000 ms behind
//   the time the shown picture was due (the 32-bit millisecond count wraps after 49.7 days).
// - Pictures of more than VIDEO_MAX_PICTURE_PIXELS (768 x 576, MPEG-1's largest picture under
//   its constrained parameters) are refused at open, so one call decodes at most that many
//   pixels VIDEO_MAX_DECODES_PER_FRAME times (a few milliseconds). A stream whose later sequence
//   header declares a larger picture ends there. Only regular files are opened, checked without
//   blocking.
// - Only MPEG program streams and raw MPEG-1 video files, read from local files, are opened,
//   and only MPEG-1 video is decoded: any other file fails to open, and a program stream
//   without an MPEG-1 video stream opens and plays nothing.
// - Audio in the file is never decoded. At the end of the stream nothing more is drawn; there
//   is no rewind and no end signal. In a damaged stream the decoder skips what it cannot read
//   or playback ends early; it never crashes.
// - The decoder and its file stay open until video_close (a program that plays one clip for
//   its whole run never needs it).
// - Null pointers: every call with a null player, and video_frame with a null canvas, does
//   nothing (the player's clock does not move); a null file name fails to open like a missing
//   file.
#pragma once

#include <cstdint>

struct video_decoder;  // the engine's FFmpeg adapter (private)
struct video_picture;  // a decoded picture, owned by the decoder

constexpr int VIDEO_CANVAS_SIDE = 192;          // canvas width and height in pixels
constexpr int VIDEO_CANVAS_STRIDE = 768;        // bytes from one canvas row to the next
constexpr int VIDEO_MAX_DECODES_PER_FRAME = 4;  // pictures one video_frame call decodes at most
constexpr int VIDEO_MAX_PICTURE_PIXELS = 768 * 576;  // the largest picture a file may have

// A player declared without an initialiser reads as a failed open: every call does nothing.
struct video_player {
    video_decoder* plm = nullptr;    // null after a failed open
    video_picture* frame = nullptr;  // last decoded picture, null when the last decode gave none
    double next_frame_time =
        0;  // ms on the caller's clock when the next picture is due; 0 = not started
    double frame_duration = 0;  // ms per picture = 1000 / frame rate (infinite without video)
};

// Opens filename. When it cannot be opened or probed, or is not one of the files above (its
// pictures over the size limit, or not a regular file): prints
// "Could not load video\n", sets plm to null and leaves the other fields alone. A file without a
// video stream opens and plays nothing.
void video_open(const char* filename, video_player* player);
// Decodes the pictures due at `time` (ms) and converts the last of them into dest (a canvas as
// above); dest is untouched when none is due. Does nothing for a player whose open failed.
void video_frame(video_player* player, uint8_t* dest, uint32_t time);
// Releases the decoder and its file; the player then reads as a failed open (plm and frame
// null) and may be opened again, for example to play a clip once more from its start.
void video_close(video_player* player);
