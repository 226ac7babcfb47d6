/*
 * Reads media files back through FFmpeg, either as stream properties or as decoded content.
 * probe_media needs only the demuxer, while the picture, sample and counting functions pass a
 * callback to decode_stream, which runs the whole decode loop. A file that cannot be opened gives
 * an empty result or zero, not an error; only probe_media tells this apart, through opened.
 */
#include "media_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <functional>

namespace {
// Owns the format context. format is null unless both opening and reading the stream information
// succeeded, so callers test it before use; closing resets the pointer, and the destructor accepts
// null.
struct demuxer {
    AVFormatContext* format = nullptr;
    explicit demuxer(const std::string& path) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) format = nullptr;
        if (format && avformat_find_stream_info(format, nullptr) < 0) avformat_close_input(&format);
    }
    ~demuxer() { avformat_close_input(&format); }
};

// Decodes every frame of the first stream of `type`, in output order.
void decode_stream(const std::string& path, AVMediaType type,
                   const std::function<void(const AVFrame*)>& use) {
    demuxer d(path);
    if (!d.format) return;
    // FFmpeg chooses among several streams of the same type, so the one decoded need not come
    // first in the file.
    const int index = av_find_best_stream(d.format, type, -1, -1, nullptr, 0);
    if (index < 0) return;
    const AVStream* stream = d.format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, stream->codecpar);
    // Gives the decoder the unit of the packets' timestamps.
    c->pkt_timebase = stream->time_base;
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no frame or several, so this takes frames until the decoder has none
    // ready. The callback only borrows the frame and must copy what it keeps, because its buffers
    // are released right after.
    auto receive = [&] {
        while (avcodec_receive_frame(c, frame) == 0) {
            use(frame);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(d.format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(c, packet) == 0) receive();
        av_packet_unref(packet);
    }
    // A null packet marks the end of input and makes the decoder hand out the frames it still
    // holds back; without it the last ones would be lost.
    avcodec_send_packet(c, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
}
}  // namespace

// The first match wins. The pointer leads into streams, so it holds only while that vector lives
// unchanged.
const media_stream* media_info::find(const std::string& kind) const {
    for (const media_stream& s : streams)
        if (s.kind == kind) return &s;
    return nullptr;
}

media_info probe_media(const std::string& path) {
    media_info info;
    demuxer d(path);
    if (!d.format) return info;
    info.opened = true;
    info.container = d.format->iformat->name;
    // The container's duration counts microseconds: 1500000 becomes 1.5 s. An unknown duration is
    // negative and becomes 0.
    info.duration = d.format->duration > 0 ? d.format->duration / double(AV_TIME_BASE) : 0;
    for (unsigned i = 0; i < d.format->nb_streams; i++) {
        const AVStream* st = d.format->streams[i];
        const AVCodecParameters* p = st->codecpar;
        media_stream s;
        s.kind =
            av_get_media_type_string(p->codec_type) ? av_get_media_type_string(p->codec_type) : "";
        s.codec = avcodec_get_name(p->codec_id);
        // For sound the same format field holds a sample format, so it is read as a pixel format
        // for video only.
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
            s.pixel_format = name ? name : "";
        }
        s.width = p->width;
        s.height = p->height;
        s.time_base_num = st->time_base.num;
        s.time_base_den = st->time_base.den;
        s.frame_rate_num = st->avg_frame_rate.num;
        s.frame_rate_den = st->avg_frame_rate.den;
        // Stream durations count in the stream's own time base: 45000 units of 1/30000 s are 1.5
        // s.
        s.duration = st->duration > 0 ? st->duration * av_q2d(st->time_base) : 0;
        s.sample_rate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        info.streams.push_back(s);
    }
    return info;
}

std::vector<decoded_picture> decode_pictures(const std::string& path) {
    std::vector<decoded_picture> pictures;
    decode_stream(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame* f) {
        decoded_picture p;
        p.pts = f->best_effort_timestamp;
        const auto format = static_cast<AVPixelFormat>(f->format);
        // Alignment 1 packs the rows without the decoder's padding, so equal pictures give equal
        // bytes. A 4 x 2 yuv420p picture takes 8 + 2 + 2 = 12 bytes.
        const int size = av_image_get_buffer_size(format, f->width, f->height, 1);
        p.data.resize(size > 0 ? size : 0);
        av_image_copy_to_buffer(p.data.data(), size, f->data, f->linesize, format, f->width,
                                f->height, 1);
        pictures.push_back(std::move(p));
    });
    return pictures;
}

std::vector<int16_t> decode_pcm16(const std::string& path) {
    std::vector<int16_t> samples;
    decode_stream(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame* f) {
        const int channels = f->ch_layout.nb_channels;
        for (int i = 0; i < f->nb_samples; i++)
            for (int ch = 0; ch < channels; ch++) {
                // S16 keeps all channels interleaved in data[0], while FLTP has one plane per
                // channel; both come out interleaved. Frames in other formats add no samples.
                if (f->format == AV_SAMPLE_FMT_S16) {
                    samples.push_back(
                        reinterpret_cast<const int16_t*>(f->data[0])[i * channels + ch]);
                } else if (f->format == AV_SAMPLE_FMT_FLTP) {
                    // Full scale 1.0 becomes 32768, one more than int16_t holds, hence the clamp
                    // to 32767; 0.5 becomes 16384.
                    const float v = reinterpret_cast<const float*>(f->data[ch])[i] * 32768.0f;
                    samples.push_back(static_cast<int16_t>(v > 32767    ? 32767
                                                           : v < -32768 ? -32768
                                                                        : v));
                }
            }
    });
    return samples;
}

size_t count_sound_frames(const std::string& path) {
    size_t n = 0;
    // Counts per channel and in whatever sample format: a stereo frame of 1024 adds 1024 here, but
    // 2048 values in decode_pcm16.
    decode_stream(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame* f) { n += f->nb_samples; });
    return n;
}
