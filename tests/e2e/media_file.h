// Reads a recorded video file back through libavformat and libavcodec: what a prober reports
// about its streams, and every decoded picture and sound sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct media_stream {
    std::string kind;          // "video" or "audio"
    std::string codec;         // "h264", "aac", "ffv1", "pcm_s16le", ...
    std::string pixel_format;  // video: "yuv420p", "bgr0", ...
    int width = 0, height = 0;
    int time_base_num = 0, time_base_den = 0;
    int frame_rate_num = 0, frame_rate_den = 0;  // average frame rate
    double duration = 0;                         // seconds, from the container
    int sample_rate = 0, channels = 0;
};

struct media_info {
    bool opened = false;
    std::string container;  // the demuxer's name list, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    double duration = 0;    // seconds
    std::vector<media_stream> streams;
    const media_stream* find(const std::string& kind) const;
};

media_info probe_media(const std::string& path);

struct decoded_picture {
    int64_t pts;                // in the stream's time base
    std::vector<uint8_t> data;  // packed formats: rows of width * bytes; yuv420p: Y, Cb, Cr planes
};

// Every picture of the first video stream, in presentation order.
std::vector<decoded_picture> decode_pictures(const std::string& path);
// Every sample of the first audio stream as interleaved 16-bit values (PCM streams), or as
// interleaved floats scaled to 16-bit range (AAC).
std::vector<int16_t> decode_pcm16(const std::string& path);
size_t count_sound_frames(const std::string& path);
