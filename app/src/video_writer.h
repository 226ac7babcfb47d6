// Encodes an app's frames and its music into one video file through FFmpeg's libraries.
//
// - MP4 or Matroska: H.264 (libx264, yuv420p, BT.709 limited range) and AAC at 192 kbit/s.
// - Lossless (Matroska only): FFV1 with bgr0 pictures, whose decoded frames equal the drawn
//   ones bit for bit, and 16-bit PCM sound.
// - Frame n (0-based) has time stamp n in a time base of 1/fps; the sound follows the frames:
//   after frame n it reaches sample floor((n + 1) * 44100 / fps).
// - Nothing is printed: every failure comes back as a one-line reason.
#pragma once

#include <cstdint>
#include <string>

#include "record_audio.h"

// x264's speed against size. The plasma's dot grid changes in every frame and costs most of
// the bits; its changes are smooth, so a fixed run of five B-frames and macroblock-tree rate
// control (with the lookahead it needs) shrink the file by some 40% at the same quality. The
// picture is made of enlarged pixels whose hard edges the deblocking filter would only blur:
// without it the file is 12% smaller at the same PSNR. The superfast preset keeps 1920x1080 at
// 60 fps faster than real time on two cores; CRF 21 keeps the scroller's text crisp.
constexpr const char* kVideoPreset = "superfast";
constexpr int kVideoCrf = 21;
constexpr const char* kVideoX264Params =
    "bframes=5:b-adapt=0:mbtree=1:rc-lookahead=10:no-deblock=1";
constexpr int kAudioBitRate = 192000;

struct video_settings {
    std::string path;       // the file written (the container does not follow its name)
    bool matroska = false;  // Matroska; MP4 otherwise
    bool lossless = false;  // FFV1 + PCM; needs matroska
    int scale = 3;          // each frame enlarged to 640*scale x 360*scale
    uint32_t fps = 60;
    music_reader* music = nullptr;  // the sound; null: no audio track
    uint64_t music_from = 0;        // the sample frame of the music that the first frame meets
};

struct video_writer;

// Creates the file and writes its header; null with a reason on failure.
video_writer* video_writer_open(const video_settings& settings, std::string* error);
// Encodes one 640x360 frame of 0xRRGGBBAA pixels and the sound up to its end.
bool video_writer_add_frame(video_writer* writer, const uint32_t* frame, std::string* error);
// Drains the encoders, writes the trailer and closes the file.
bool video_writer_finish(video_writer* writer, std::string* error);
// Releases everything; a writer not finished leaves its file incomplete.
void video_writer_free(video_writer* writer);
