// The MPEG-1 decoding adapter over FFmpeg.
#include "video_decoder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "regular_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

struct video_picture {
    AVFrame* frame;
    video_decoder* owner;  // holds the conversion state
};

struct video_decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;  // null without a usable video stream
    int stream = -1;
    double framerate = 0.0;
    AVPacket* packet = nullptr;
    video_picture picture = {};
    SwsContext* scaler = nullptr;
    uint8_t* rgb = nullptr;  // VIDEO_DECODER_MAX_SIDE^2 RGB triples
    bool draining = false;   // end of file reached, the decoder has been told
    bool finished = false;   // nothing more will come out
    bool too_large = false;  // the video's pictures are over the limit
};

static constexpr int kRgbBytes = VIDEO_DECODER_MAX_SIDE * VIDEO_DECODER_MAX_SIDE * 3;
static constexpr double kMaxFramerate = 1000.0;

// What a file may use: FFmpeg would otherwise probe any format it knows (pictures, other
// codecs, playlists that open further files or URLs).
static constexpr const char* kFormats = "mpeg,mpegvideo";  // program stream, raw MPEG video
static constexpr const char* kCodecs = "mpeg1video";
static constexpr const char* kProtocols = "file";

// Finds and opens a decoder for the best video stream; leaves codec null when there is none.
static void open_video_stream(video_decoder* d) {
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return;
    AVStream* stream = d->format->streams[index];
    if (int64_t(stream->codecpar->width) * stream->codecpar->height > VIDEO_MAX_PICTURE_PIXELS) {
        d->too_large = true;
        return;
    }
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec) return;
    codec->thread_count = 1;  // the engine is single-threaded; no decoder threads
    // A sequence header later in the stream may declare a larger picture: it is not decoded.
    codec->max_pixels = VIDEO_MAX_PICTURE_PIXELS;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    const bool opened = avcodec_parameters_to_context(codec, stream->codecpar) >= 0 &&
                        avcodec_open2(codec, decoder, &options) >= 0;
    av_dict_free(&options);
    if (!opened) {
        avcodec_free_context(&codec);
        return;
    }
    d->codec = codec;
    d->stream = index;
    const double rate = av_q2d(av_guess_frame_rate(d->format, stream, nullptr));
    // 0/0 gives NaN; an absurd rate would make catching up take millions of decodes.
    d->framerate = std::isfinite(rate) && rate > 0.0 ? std::min(rate, kMaxFramerate) : 0.0;
}

video_decoder* video_decoder_open(const char* filename) {
    av_log_set_level(AV_LOG_QUIET);
    video_decoder* d = new (std::nothrow) video_decoder;
    if (!d) return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    // FFmpeg's file protocol would block in open on a FIFO without a writer.
    const bool opened = gfx_detail::is_regular_file(filename) &&
                        avformat_open_input(&d->format, filename, nullptr, &options) >= 0 &&
                        avformat_find_stream_info(d->format, nullptr) >= 0;
    av_dict_free(&options);
    if (!opened) {
        video_decoder_close(d);
        return nullptr;
    }
    open_video_stream(d);
    if (d->too_large) {
        video_decoder_close(d);
        return nullptr;
    }
    d->packet = av_packet_alloc();
    d->picture.frame = av_frame_alloc();
    d->picture.owner = d;
    d->rgb = static_cast<uint8_t*>(av_malloc(kRgbBytes));
    if (!d->packet || !d->picture.frame || !d->rgb) {
        video_decoder_close(d);
        return nullptr;
    }
    return d;
}

void video_decoder_close(video_decoder* d) {
    if (!d) return;
    sws_freeContext(d->scaler);
    av_free(d->rgb);
    av_frame_free(&d->picture.frame);
    av_packet_free(&d->packet);
    avcodec_free_context(&d->codec);
    avformat_close_input(&d->format);
    delete d;
}

double video_decoder_framerate(const video_decoder* d) {
    return d->framerate;
}

void video_decoder_disable_audio(video_decoder* d) {
    for (unsigned i = 0; i < d->format->nb_streams; i++)
        if (static_cast<int>(i) != d->stream) d->format->streams[i]->discard = AVDISCARD_ALL;
}

// Feeds the decoder one packet of the video stream, or the end-of-stream signal once the file
// is exhausted (read errors count as the end). False when decoding cannot go on.
static bool feed_decoder(video_decoder* d) {
    if (d->draining) return false;  // drained and still asking for input: nothing more
    for (;;) {
        if (av_read_frame(d->format, d->packet) < 0) {
            d->draining = true;
            return avcodec_send_packet(d->codec, nullptr) >= 0;
        }
        if (d->packet->stream_index != d->stream) {
            av_packet_unref(d->packet);
            continue;
        }
        const int sent = avcodec_send_packet(d->codec, d->packet);
        av_packet_unref(d->packet);
        // A damaged packet is dropped; the decoder picks up again at the next picture.
        return sent >= 0 || sent == AVERROR_INVALIDDATA;
    }
}

video_picture* video_decoder_next(video_decoder* d) {
    if (!d->codec || d->finished) return nullptr;
    for (;;) {
        const int received = avcodec_receive_frame(d->codec, d->picture.frame);
        if (received >= 0) return &d->picture;
        if (received != AVERROR(EAGAIN) || !feed_decoder(d)) {
            d->finished = true;
            return nullptr;
        }
    }
}

void video_picture_to_rgbx(const video_picture* picture, uint8_t* dest, int stride, int max_columns,
                           int max_rows) {
    const AVFrame* frame = picture->frame;
    video_decoder* d = picture->owner;
    const int columns = std::min({frame->width, max_columns, VIDEO_DECODER_MAX_SIDE});
    const int rows = std::min({frame->height, max_rows, VIDEO_DECODER_MAX_SIDE});
    if (columns <= 0 || rows <= 0) return;
    // Converting only the top-left region at its own size cuts a larger picture, unscaled.
    d->scaler = sws_getCachedContext(d->scaler, columns, rows,
                                     static_cast<AVPixelFormat>(frame->format), columns, rows,
                                     AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->scaler) return;
    uint8_t* rgb_planes[4] = {d->rgb, nullptr, nullptr, nullptr};
    const int rgb_strides[4] = {columns * 3, 0, 0, 0};
    if (sws_scale(d->scaler, frame->data, frame->linesize, 0, rows, rgb_planes, rgb_strides) !=
        rows)
        return;
    for (int y = 0; y < rows; y++) {
        const uint8_t* in = d->rgb + y * columns * 3;
        uint8_t* out = dest + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < columns; x++, in += 3, out += 4) {
            out[3] = in[0];
            out[2] = in[1];
            out[1] = in[2];
        }
    }
}
