/*
 * Turns drawn frames and mixed music into encoded packets, interleaved in one container. Opening
 * sets up the encoders first, then creates the file and writes its header. Each added frame is
 * converted into one reused picture, sent and drained, after which the sound catches up in whole
 * chunks with the frames counted so far. Finishing sends the last partial chunk, flushes both
 * encoders, writes the trailer and closes the file. The writer still has to be freed afterwards,
 * whether finishing succeeded or not.
 */
#include "video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <vector>

#include "frame_convert.h"
#include <marzipan/gfx.h>

struct video_writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    bool lossless = false;
    int scale = 1;
    uint32_t fps = 1;
    int64_t frames = 0;   // frames sent
    int64_t samples = 0;  // sound frames sent
    int sound_chunk = 0;  // samples per audio frame
    // Stays null without an audio track; adding a frame and finishing test it to decide whether
    // there is sound to encode.
    music_reader* music = nullptr;
    uint64_t music_from = 0;
    std::vector<int16_t> mix;
};

namespace {
std::string av_reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Returns false so that a caller can report and leave in one statement. Code 0 means there is no
// library error whose text could be appended.
bool fail(std::string* error, const std::string& what, int code) {
    *error = code ? what + ": " + av_reason(code) : what;
    return false;
}

// Sends every packet the encoder has ready to the muxer.
bool drain(video_writer* w, AVCodecContext* codec, AVStream* stream, std::string* error) {
    while (true) {
        const int got = avcodec_receive_packet(codec, w->packet);
        // EAGAIN means the encoder wants another frame first, EOF that a flush has given up its
        // last packet; both end the loop as success.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return fail(error, "encoding failed", got);
        // The muxer may replace a stream's time base when it writes the header. Matroska counts
        // milliseconds, so at 60 fps the stamp 3 becomes 50.
        av_packet_rescale_ts(w->packet, codec->time_base, stream->time_base);
        w->packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so one packet can
        // serve both encoders without being unreferenced here.
        const int written = av_interleaved_write_frame(w->format, w->packet);
        if (written < 0) return fail(error, "writing failed", written);
    }
}

// A null frame starts the encoder's flush, and drain then collects the delayed packets up to EOF.
// Draining after every send also keeps the encoder from refusing the next frame because its output
// is full.
bool send(video_writer* w, AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
          std::string* error) {
    const int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return fail(error, "encoding failed", sent);
    return drain(w, codec, stream, error);
}

bool open_video(video_writer* w, const video_settings& s, std::string* error) {
    const AVCodec* codec = s.lossless ? avcodec_find_encoder(AV_CODEC_ID_FFV1)
                                      : avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail(error, s.lossless ? "no FFV1 encoder" : "no libx264 encoder", 0);
    // Stored in the writer at once, so that video_writer_free releases it whichever later step
    // fails.
    AVCodecContext* c = w->video = avcodec_alloc_context3(codec);
    if (!c) return fail(error, "out of memory", 0);
    c->width = GFX_WIDTH * s.scale;
    c->height = GFX_HEIGHT * s.scale;
    c->time_base = {1, static_cast<int>(s.fps)};
    c->framerate = {static_cast<int>(s.fps), 1};
    c->sample_aspect_ratio = {1, 1};
    if (s.lossless) {
        c->pix_fmt = AV_PIX_FMT_BGR0;
        c->colorspace = AVCOL_SPC_RGB;
        c->level = 3;     // FFV1 version 3: slices coded in parallel, checksummed
        c->gop_size = 1;  // every frame decodes on its own
        c->thread_count = 2;
        av_opt_set_int(c->priv_data, "slicecrc", 1, 0);
    } else {
        // This format halves the chroma in both directions and so needs even sizes; 640 x 360
        // times any whole scale is even.
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->chroma_sample_location = AVCHROMA_LOC_CENTER;
        av_opt_set(c->priv_data, "preset", kVideoPreset, 0);
        av_opt_set_int(c->priv_data, "crf", kVideoCrf, 0);
        av_opt_set(c->priv_data, "x264-params", kVideoX264Params, 0);
    }
    // Containers with this flag keep the codec's configuration in their header instead of in the
    // packets. The encoder must know before it is opened, since opening produces that
    // configuration.
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(c, codec, nullptr); r < 0)
        return fail(error, std::string("cannot open the ") + codec->name + " encoder", r);

    w->video_stream = avformat_new_stream(w->format, nullptr);
    if (!w->video_stream) return fail(error, "out of memory", 0);
    w->video_stream->time_base = c->time_base;
    w->video_stream->avg_frame_rate = c->framerate;
    // Copies the opened encoder's parameters, its configuration bytes included, so it has to come
    // after avcodec_open2.
    if (const int r = avcodec_parameters_from_context(w->video_stream->codecpar, c); r < 0)
        return fail(error, "video stream", r);

    w->picture = av_frame_alloc();
    if (!w->picture) return fail(error, "out of memory", 0);
    w->picture->format = c->pix_fmt;
    w->picture->width = c->width;
    w->picture->height = c->height;
    // Alignment 0 lets the library choose, so a row may be longer than its pixels; writers of the
    // picture must step by linesize, not by width.
    if (const int r = av_frame_get_buffer(w->picture, 0); r < 0) return fail(error, "picture", r);
    return true;
}

bool open_audio(video_writer* w, const video_settings& s, std::string* error) {
    const AVCodec* codec =
        avcodec_find_encoder(s.lossless ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC);
    if (!codec) return fail(error, s.lossless ? "no PCM encoder" : "no AAC encoder", 0);
    AVCodecContext* c = w->audio = avcodec_alloc_context3(codec);
    if (!c) return fail(error, "out of memory", 0);
    c->sample_rate = kMusicRate;
    c->time_base = {1, static_cast<int>(kMusicRate)};
    av_channel_layout_default(&c->ch_layout, kMusicChannels);
    c->sample_fmt = s.lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    if (!s.lossless) c->bit_rate = kAudioBitRate;
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(c, codec, nullptr); r < 0)
        return fail(error, std::string("cannot open the ") + codec->name + " encoder", r);

    w->audio_stream = avformat_new_stream(w->format, nullptr);
    if (!w->audio_stream) return fail(error, "out of memory", 0);
    w->audio_stream->time_base = c->time_base;
    if (const int r = avcodec_parameters_from_context(w->audio_stream->codecpar, c); r < 0)
        return fail(error, "audio stream", r);

    // AAC fixes the number of samples per frame; PCM takes any number and reports 0, so 1024 is
    // used.
    w->sound_chunk = c->frame_size > 0 ? c->frame_size : 1024;
    w->mix.resize(static_cast<size_t>(w->sound_chunk) * kMusicChannels);
    w->sound = av_frame_alloc();
    if (!w->sound) return fail(error, "out of memory", 0);
    w->sound->format = c->sample_fmt;
    w->sound->sample_rate = c->sample_rate;
    w->sound->nb_samples = w->sound_chunk;
    if (const int r = av_channel_layout_copy(&w->sound->ch_layout, &c->ch_layout); r < 0)
        return fail(error, "sound", r);
    // The format, the sample count and the channel layout must be set before this, as they
    // determine the size of the buffers.
    if (const int r = av_frame_get_buffer(w->sound, 0); r < 0) return fail(error, "sound", r);
    w->music = s.music;
    w->music_from = s.music_from;
    return true;
}

// Encodes the next `count` (at most one chunk) sound frames of the mix.
bool add_sound(video_writer* w, int count, std::string* error) {
    // The place in the music follows from the samples already encoded, so successive chunks join
    // without a gap or an overlap.
    if (!music_mix(w->music, w->music_from + static_cast<uint64_t>(w->samples),
                   static_cast<size_t>(count), w->mix.data()))
        return fail(error, "the music file can no longer be read", 0);
    if (const int r = av_frame_make_writable(w->sound); r < 0) return fail(error, "sound", r);
    AVFrame* f = w->sound;
    f->nb_samples = count;
    f->pts = w->samples;
    if (w->lossless) {
        auto* out = reinterpret_cast<int16_t*>(f->data[0]);
        std::copy(w->mix.begin(), w->mix.begin() + count * kMusicChannels, out);
    } else {
        // The AAC encoder takes planar floats, one plane per channel, while the mix interleaves
        // left and right. Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5.
        auto* left = reinterpret_cast<float*>(f->data[0]);
        auto* right = reinterpret_cast<float*>(f->data[1]);
        for (int i = 0; i < count; i++) {
            left[i] = static_cast<float>(w->mix[2 * i]) / 32768.0f;
            right[i] = static_cast<float>(w->mix[2 * i + 1]) / 32768.0f;
        }
    }
    w->samples += count;
    return send(w, w->audio, w->audio_stream, f, error);
}

// Sound frames due by the end of the frames sent so far.
int64_t sound_due(const video_writer* w) {
    // Computed from the total and not summed per frame, so rounding never accumulates. At 60 fps
    // one frame makes 735 samples due and two make 1470; at 64 fps one frame gives 689, yet 64
    // frames give exactly 44100.
    return w->frames * kMusicRate / w->fps;
}
}  // namespace

video_writer* video_writer_open(const video_settings& s, std::string* error) {
    // The level is global to the process, not to this writer.
    av_log_set_level(AV_LOG_QUIET);  // failures come back as reasons, not as library chatter
    auto* w = new video_writer;
    w->lossless = s.lossless;
    w->scale = s.scale;
    w->fps = s.fps;
    const char* container = s.matroska ? "matroska" : "mp4";
    bool ok = avformat_alloc_output_context2(&w->format, nullptr, container, s.path.c_str()) >= 0 &&
              w->format;
    if (!ok) fail(error, std::string("no ") + container + " muxer", 0);
    ok = ok && (w->packet = av_packet_alloc()) != nullptr;
    ok = ok && open_video(w, s, error) && (!s.music || open_audio(w, s, error));
    if (ok) {
        // Opening for writing empties a file already at the path, so it waits until the encoders
        // are known to work.
        if (const int r = avio_open(&w->format->pb, s.path.c_str(), AVIO_FLAG_WRITE); r < 0)
            ok = fail(error, "cannot create the file", r);
    }
    if (ok) {
        AVDictionary* options = nullptr;
        if (!s.matroska) {
            // The index goes to the front so that playback can start before the whole file
            // has arrived; the video track counts time in frames.
            av_dict_set(&options, "movflags", "+faststart", 0);
            av_dict_set_int(&options, "video_track_timescale", s.fps, 0);
        }
        const int r = avformat_write_header(w->format, &options);
        // The header call leaves the options it did not use in the dictionary, which is freed
        // whether or not the call succeeded.
        av_dict_free(&options);
        if (r < 0) ok = fail(error, "cannot write the header", r);
    }
    if (!ok) {
        // Copes with a half-built writer: members not reached yet are still null, and the file is
        // closed if it was opened.
        video_writer_free(w);
        return nullptr;
    }
    return w;
}

bool video_writer_add_frame(video_writer* w, const uint32_t* frame, std::string* error) {
    AVFrame* p = w->picture;
    // The encoder may still hold a reference to the previous picture's buffer. This then switches
    // to a fresh buffer, so that drawing does not change a frame waiting to be encoded; add_sound
    // does the same for the sound.
    if (const int r = av_frame_make_writable(p); r < 0) return fail(error, "picture", r);
    if (w->lossless) {
        frame_to_bgr0(frame, w->scale, p->data[0], p->linesize[0]);
    } else {
        frame_to_yuv420(
            frame, w->scale,
            {p->data[0], p->data[1], p->data[2], p->linesize[0], p->linesize[1], p->linesize[2]});
    }
    // The stamp is the count before this frame, while sound_due below sees the count with it, so
    // the sound runs to the frame's end.
    p->pts = w->frames++;
    if (!send(w, w->video, w->video_stream, p, error)) return false;
    if (!w->music) return true;
    // With chunks of 1024 at 60 fps, the first frame's 735 samples wait; after the second, 1470
    // are due, one chunk goes out and 446 wait. At 10 fps a single frame brings 4410, enough for
    // four chunks.
    while (sound_due(w) - w->samples >= w->sound_chunk)
        if (!add_sound(w, w->sound_chunk, error)) return false;
    return true;
}

bool video_writer_finish(video_writer* w, std::string* error) {
    if (w->music) {
        // Less than one chunk is left after the loop in video_writer_add_frame, so the rest fits
        // the buffers. AAC accepts a short frame only as the last one, which is why it is sent
        // here and not earlier.
        if (const int64_t rest = sound_due(w) - w->samples; rest > 0)
            if (!add_sound(w, static_cast<int>(rest), error)) return false;
        if (!send(w, w->audio, w->audio_stream, nullptr, error)) return false;
    }
    if (!send(w, w->video, w->video_stream, nullptr, error)) return false;
    if (const int r = av_write_trailer(w->format); r < 0)
        return fail(error, "cannot finish the file", r);
    // A buffered write can fail without the muxer's calls returning it. The error is kept in the
    // I/O context, which closing frees, so it is read first.
    const int io_error = w->format->pb->error;
    if (const int r = avio_closep(&w->format->pb); r < 0 || io_error < 0)
        return fail(error, "writing failed", io_error < 0 ? io_error : r);
    return true;
}

// After a successful finish the I/O context is already null and is not closed twice. The streams
// go with the format context; the music reader is not released here.
void video_writer_free(video_writer* w) {
    if (!w) return;
    if (w->format && w->format->pb) avio_closep(&w->format->pb);
    avformat_free_context(w->format);
    avcodec_free_context(&w->video);
    avcodec_free_context(&w->audio);
    av_frame_free(&w->picture);
    av_frame_free(&w->sound);
    av_packet_free(&w->packet);
    delete w;
}
