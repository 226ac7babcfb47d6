/*
 * Records a run of frames either as raw RGB on standard output or as a video file. record_run
 * prepares the output, works out the frame count, sets up the session and hands over to
 * record_pipe, which draws, converts and writes on one thread, or to record_video, which draws
 * here and encodes on a second thread fed by a frame_queue. Both poll the stop flag, and a video
 * gets its name only after the writer has finished without error.
 */
#include "recorder.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame_convert.h"
#include "frame_queue.h"
#include "output_file.h"
#include "progress_bar.h"
#include "record_audio.h"
#include "video_writer.h"

namespace {
constexpr int kStatusFailed = 1;

// The shell's convention for a process ended by a signal: 130 for SIGINT (2), 143 for SIGTERM
// (15). It means something only once a signal has arrived.
int stopped_status() {
    return 128 + stop_signal_received();
}

// The frames of the run, drawn in order into the session's frame.
struct frame_source {
    app_session* s;
    void draw(uint32_t k) {
        const app_options& o = s->options;
        session_draw(s, app_moment_of_frame(o.from_ms, k, static_cast<uint32_t>(o.fps)), k);
    }
};

// Writes all of `bytes`, going on after a signal interrupted the write unless it was a stop.
bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR && !stop_signal_received()) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int record_pipe(app_session* s, uint32_t frames, int out_fd, const char* program) {
    const app_options& o = s->options;
    frame_source source{s};
    std::vector<uint8_t> rgb(static_cast<size_t>(GFX_FRAME_PIXELS) * o.scale * o.scale * 3);
    progress_bar bar(frames);
    for (uint32_t k = 0; k < frames; k++) {
        if (stop_signal_received()) return stopped_status();
        source.draw(k);
        frame_to_rgb24(s->frame, o.scale, rgb.data());
        if (!write_all(out_fd, rgb.data(), rgb.size())) {
            // A stop also makes write_all fail, so the flag is looked at before errno is reported
            // as an error.
            if (stop_signal_received()) return stopped_status();
            record_message(program,
                           std::string("cannot write to standard output: ") + std::strerror(errno));
            return kStatusFailed;
        }
        bar.update(k + 1);
    }
    return 0;
}

// Draws on this thread while a second one converts and encodes.
int record_video(app_session* s, uint32_t frames, output_file* file, music_reader* music,
                 const char* program) {
    const app_options& o = s->options;
    video_settings settings;
    settings.path = file->temp;
    settings.matroska = o.video.ends_with(".mkv");
    settings.lossless = o.lossless;
    settings.scale = o.scale;
    settings.fps = static_cast<uint32_t>(o.fps);
    settings.music = music;
    // The sound starts where the picture does: 2500 ms is sample frame 2500 * 44100 / 1000 =
    // 110,250.
    settings.music_from = o.from_ms * kMusicRate / 1000;
    std::string error;
    video_writer* writer = video_writer_open(settings, &error);
    if (!writer) {
        output_file_discard(file);
        record_message(program, "cannot write '" + o.video + "': " + error);
        return kStatusFailed;
    }

    frame_queue queue(3);
    std::string encode_error;
    // The encoder prints nothing itself: it leaves its reason in encode_error and cancels the
    // queue, which ends the drawing loop. The text is read only after join, so it needs no lock.
    std::thread encoder([&] {
        while (const uint32_t* frame = queue.front()) {
            if (!video_writer_add_frame(writer, frame, &encode_error)) {
                queue.cancel();
                return;
            }
            // Popped only after encoding, so the frame stays at the front while the writer reads
            // it.
            queue.pop();
        }
    });

    frame_source source{s};
    progress_bar bar(frames);
    for (uint32_t k = 0; k < frames && !queue.cancelled(); k++) {
        source.draw(k);
        // Waits for room in steps of 20 ms, so that a stop signal or a failed encoder is noticed
        // even while the queue is full.
        while (!queue.push(s->frame, std::chrono::milliseconds(20)) && !queue.cancelled())
            if (stop_signal_received()) queue.cancel();
        if (stop_signal_received()) queue.cancel();
        bar.update(k + 1);
    }
    // Closing comes before joining: without an error, the encoder leaves its loop only when front
    // returns null.
    queue.close();
    encoder.join();

    bool ok = !queue.cancelled() && !stop_signal_received();
    if (ok) ok = video_writer_finish(writer, &encode_error);
    video_writer_free(writer);
    // Looked at again because a signal may arrive while the writer is finishing; even a finished
    // file is then dropped.
    if (stop_signal_received()) {
        output_file_discard(file);
        return stopped_status();
    }
    if (!ok) {
        output_file_discard(file);
        record_message(program, "cannot write '" + o.video + "': " + encode_error);
        return kStatusFailed;
    }
    if (!output_file_commit(file, &error)) {
        record_message(program, error);
        return kStatusFailed;
    }
    return 0;
}

// What the music file means for this run: the length of one loop, and the sound of a video.
// Prints one line when the run has to do without it.
uint32_t plan_music(const app_options& o, const char* path, music_file* music,
                    const char* program) {
    const bool wants_length = o.frames == 0;
    const bool wants_sound = o.mode == app_mode::video && o.audio && path;
    if (!wants_length && !wants_sound) return o.frames;
    uint64_t loop = 0;
    bool has_length = false;
    if (path) {
        *music = music_inspect(path);
        // An unsupported file still gives the run its length, only no sound. With 1,764,000 data
        // bytes and 4 bytes per sample frame, loop is 441,000, which is 10 seconds at 44100 Hz.
        has_length =
            music->status == music_status::ok || music->status == music_status::unsupported;
        loop = has_length ? music->info.data_bytes / music->info.block_align : 0;
        const bool no_length = wants_length && !has_length;
        const bool no_sound = wants_sound && music->status != music_status::ok;
        if (no_length || no_sound) {
            std::string line = std::string(path) + ": ";
            line += music->status == music_status::missing ? "missing" : music->reason;
            line += "; recording";
            if (no_length) line += ' ' + std::to_string(kAppDefaultSeconds) + " seconds";
            if (no_sound) line += " without sound";
            record_message(program, line);
        }
    }
    if (!wants_length) return o.frames;
    // Without a usable header loop is 0, and music_loop_frames falls back to the default seconds.
    return music_loop_frames(static_cast<uint32_t>(o.fps), loop, path ? music->info.sample_rate : 0,
                             kAppDefaultSeconds);
}
}  // namespace

void record_message(const char* program, const std::string& text) {
    progress_end_line();
    std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

int record_run(app_session* s, const char* music_path, const char* program, bool initialised) {
    const app_options& o = s->options;
    std::string error;
    stop_signals_install();
    output_file file;
    if (o.mode == app_mode::video && !output_file_create(o.video, &file, &error)) {
        record_message(program, error);
        return kStatusFailed;
    }
    // With --pipe the frames own standard output: whatever else would go there goes to
    // standard error. A reader that goes away makes the next write fail with EPIPE, which ends
    // the run with one line instead of a silent death by SIGPIPE.
    int frames_fd = STDOUT_FILENO;
    if (o.mode == app_mode::pipe) {
        // The duplicate has to be taken first: once descriptor 1 points at standard error, the
        // real output could no longer be reached through it.
        frames_fd = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        signal(SIGPIPE, SIG_IGN);
    }
    music_file music;
    const uint32_t frames = plan_music(o, music_path, &music, program);
    if (!initialised && !session_init(s)) {
        // In pipe mode file is still empty and this does nothing.
        output_file_discard(&file);
        return kStatusFailed;
    }
    std::fflush(stdout);  // the loaders' lines come before any progress on a shared terminal
    session_make_pool(s, false);
    if (o.mode == app_mode::pipe) return record_pipe(s, frames, frames_fd, program);

    music_reader reader;
    const bool sound = music_path && music.status == music_status::ok && o.audio;
    if (sound && !music_open(music_path, music.info, &reader))
        record_message(program,
                       std::string(music_path) + ": cannot be opened; recording without sound");
    // A failed music_open leaves reader.file null, so the video is made without sound. The writer
    // is given a pointer to reader, which therefore stays open until record_video returns.
    const int status = record_video(s, frames, &file, reader.file ? &reader : nullptr, program);
    music_close(&reader);
    return status;
}
