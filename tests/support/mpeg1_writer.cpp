/*
 * Encodes painted pictures into a small video file through FFmpeg. write_clip picks a muxer and
 * encoder by clip kind and opens both, then paints each picture as RGB, converts it to YUV 4:2:0
 * and hands it to Writer::encode, which writes whatever packets are ready. A null frame at the end
 * drains the encoder before the trailer is written.
 */
#include "support/mpeg1_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

// Owns the FFmpeg objects of one clip. The pointers start null and the free functions accept null,
// so write_clip can return at any step.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* rgb = nullptr;
    AVFrame* yuv = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Writer() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&yuv);
        av_frame_free(&rgb);
        avcodec_free_context(&codec);
        // The output file has to be closed while the format context that points to it still
        // exists.
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Sends one picture (or null to flush) and writes every packet that comes out.
    bool encode(AVFrame* frame) {
        if (avcodec_send_frame(codec, frame) < 0) return false;
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            // One picture may yield no packet or several, as B-pictures wait for later ones.
            // EAGAIN asks for more input and EOF ends a flush; both are success.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The muxer may have replaced the stream's time base when the header was written: with
            // 1/90000, tick 1 at 25 fps becomes 3600.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

AVFrame* alloc_frame(AVPixelFormat pix, int width, int height) {
    AVFrame* f = av_frame_alloc();
    if (!f) return nullptr;
    f->format = pix;
    f->width = width;
    f->height = height;
    // On failure av_frame_free also sets f to null, so the caller sees null.
    if (av_frame_get_buffer(f, 0) < 0) av_frame_free(&f);
    return f;
}

}  // namespace

bool write_mpeg1(const std::string& path, int width, int height, int fps, int frame_count,
                 const PaintFn& paint) {
    return write_clip(path, clip_kind::mpeg1_program_stream, width, height, fps, frame_count,
                      paint);
}

bool write_clip(const std::string& path, clip_kind kind, int width, int height, int fps,
                int frame_count, const PaintFn& paint) {
    av_log_set_level(AV_LOG_QUIET);
    struct Format {
        const char* muxer;
        AVCodecID codec;
    };
    static const Format formats[] = {{"mpeg", AV_CODEC_ID_MPEG1VIDEO},
                                     {"mpeg1video", AV_CODEC_ID_MPEG1VIDEO},
                                     {"vob", AV_CODEC_ID_MPEG2VIDEO},
                                     {"m4v", AV_CODEC_ID_MPEG4}};
    // The rows above must stay in the order of clip_kind, whose value is the index.
    const Format& f = formats[static_cast<int>(kind)];
    Writer w;
    const AVCodec* encoder = avcodec_find_encoder(f.codec);
    if (!encoder || avformat_alloc_output_context2(&w.format, nullptr, f.muxer, path.c_str()) < 0)
        return false;
    w.stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    w.packet = av_packet_alloc();
    if (!w.stream || !w.codec || !w.packet) return false;
    w.codec->width = width;
    w.codec->height = height;
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    w.codec->time_base = {1, fps};
    w.codec->framerate = {fps, 1};
    w.codec->gop_size = 12;
    w.codec->max_b_frames = 2;
    // A fine fixed quantiser keeps flat colours close to what was painted.
    w.codec->flags |= AV_CODEC_FLAG_QSCALE;
    w.codec->global_quality = FF_QP2LAMBDA * 2;
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0)
        return false;
    w.stream->time_base = w.codec->time_base;
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(w.format, nullptr) < 0)
        return false;

    w.rgb = alloc_frame(AV_PIX_FMT_RGB24, width, height);
    w.yuv = alloc_frame(AV_PIX_FMT_YUV420P, width, height);
    w.scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!w.rgb || !w.yuv || !w.scaler) return false;
    for (int i = 0; i < frame_count; i++) {
        for (int y = 0; y < height; y++) {
            // Rows may be padded, so step by linesize, not by 3 * width.
            uint8_t* row = w.rgb->data[0] + y * w.rgb->linesize[0];
            for (int x = 0; x < width; x++) {
                const Rgb c = paint(i, x, y);
                row[3 * x] = c.r;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.b;
            }
        }
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a fresh one instead of overwriting a queued picture.
        if (av_frame_make_writable(w.yuv) < 0) return false;
        sws_scale(w.scaler, w.rgb->data, w.rgb->linesize, 0, height, w.yuv->data, w.yuv->linesize);
        // Counted in units of 1/fps: picture 50 at 25 fps is shown at 2 s.
        w.yuv->pts = i;
        if (!w.encode(w.yuv)) return false;
    }
    return w.encode(nullptr) && av_write_trailer(w.format) == 0;
}
