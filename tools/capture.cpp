// capture: runs the demo's frames headless (no window, no audio device) and records them as
// PNG and raw frame files, as a video file with the music, or as raw frames on standard
// output. Its own messages go to standard error; standard output carries only what the demo
// itself prints while loading assets, or with --pipe only the frames.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "capture_assets.h"
#include "capture_audio.h"
#include "capture_options.h"
#include "cli_args.h"
#include "frame.h"
#include "frame_convert.h"
#include "frame_files.h"
#include "frame_queue.h"
#include "output_file.h"
#include "video_writer.h"

namespace {
constexpr const char* kProgram = "capture";
constexpr uint32_t kProgressFrom = 300;  // fewer frames finish too quickly to need a bar
constexpr int kStatusFailed = 1;

void message(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

// The run's frames, drawn in order into `pixels`: the one place the frame function is called.
struct frame_source {
    const capture_options& options;
    demo_timeline timeline;
    void draw(uint32_t k) { demo_frame(pixels, &timeline, capture_tick(options, k)); }
};

// A bar with frames per second and the time left, redrawn a few times a second.
class progress_bar {
  public:
    explicit progress_bar(uint32_t total) : total_(total), shown_(total > kProgressFrom) {}
    void update(uint32_t done) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (done != total_ && now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        constexpr int kWidth = 40;
        const int filled = static_cast<int>(static_cast<uint64_t>(done) * kWidth / total_);
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double fps = seconds > 0 ? done / seconds : 0;
        const double left = fps > 0 ? (total_ - done) / fps : 0;
        const auto minutes = static_cast<unsigned>(left / 60);
        std::fprintf(stderr, "\r[%.*s%*s] %u/%u frames  %.1f fps  %u:%02u left ", filled,
                     "========================================", kWidth - filled, "",
                     static_cast<unsigned>(done), static_cast<unsigned>(total_), fps, minutes,
                     static_cast<unsigned>(left - minutes * 60.0));
        if (done == total_) std::fputc('\n', stderr);
    }

  private:
    uint32_t total_;
    bool shown_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_{};
};

int stopped_status() {
    return 128 + stop_signal_received();
}

bool write_frame(const capture_options& o, uint32_t k, const uint32_t* frame) {
    const std::string base = o.out_dir + "/";
    const std::string png = base + frame_file_name(k, "png");
    if (!write_frame_png(png, frame)) {
        message("cannot write '" + png + "'");
        return false;
    }
    const std::string raw = base + frame_file_name(k, "rgba");
    if (o.raw && !write_frame_raw(raw, frame)) {
        message("cannot write '" + raw + "'");
        return false;
    }
    return true;
}

int record_files(const capture_options& o, uint32_t frames) {
    frame_source source{o, {}};
    progress_bar bar(frames);
    for (uint32_t k = 1; k <= frames; k++) {
        if (stop_signal_received()) return stopped_status();
        source.draw(k);
        if (capture_writes_frame(o, k) && !write_frame(o, k, pixels)) return kStatusFailed;
        bar.update(k);
        if (k == UINT32_MAX) break;  // k++ would wrap
    }
    return 0;
}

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

int record_pipe(const capture_options& o, uint32_t frames, int out_fd) {
    frame_source source{o, {}};
    std::vector<uint8_t> rgb(static_cast<size_t>(GFX_FRAME_PIXELS) * o.scale * o.scale * 3);
    progress_bar bar(frames);
    for (uint32_t k = 1; k <= frames; k++) {
        if (stop_signal_received()) return stopped_status();
        source.draw(k);
        frame_to_rgb24(pixels, o.scale, rgb.data());
        if (!write_all(out_fd, rgb.data(), rgb.size())) {
            if (stop_signal_received()) return stopped_status();
            message(std::string("cannot write to standard output: ") + std::strerror(errno));
            return kStatusFailed;
        }
        bar.update(k);
        if (k == UINT32_MAX) break;
    }
    return 0;
}

// Draws on this thread while a second one converts and encodes.
int record_video(const capture_options& o, uint32_t frames, output_file* file,
                 music_reader* music) {
    video_settings settings;
    settings.path = file->temp;
    settings.matroska = o.video.ends_with(".mkv");
    settings.lossless = o.lossless;
    settings.scale = o.scale;
    settings.fps = o.fps;
    settings.music = music;
    std::string error;
    video_writer* writer = video_writer_open(settings, &error);
    if (!writer) {
        output_file_discard(file);
        message("cannot write '" + o.video + "': " + error);
        return kStatusFailed;
    }

    frame_queue queue(3);
    std::string encode_error;
    std::thread encoder([&] {
        while (const uint32_t* frame = queue.front()) {
            if (!video_writer_add_frame(writer, frame, &encode_error)) {
                queue.cancel();
                return;
            }
            queue.pop();
        }
    });

    frame_source source{o, {}};
    progress_bar bar(frames);
    for (uint32_t k = 1; k <= frames && !queue.cancelled(); k++) {
        source.draw(k);
        while (!queue.push(pixels, std::chrono::milliseconds(20)) && !queue.cancelled())
            if (stop_signal_received()) queue.cancel();
        if (stop_signal_received()) queue.cancel();
        bar.update(k);
        if (k == UINT32_MAX) break;
    }
    queue.close();
    encoder.join();

    bool ok = !queue.cancelled() && !stop_signal_received();
    if (ok) ok = video_writer_finish(writer, &encode_error);
    video_writer_free(writer);
    if (stop_signal_received()) {
        output_file_discard(file);
        return stopped_status();
    }
    if (!ok) {
        output_file_discard(file);
        message("cannot write '" + o.video + "': " + encode_error);
        return kStatusFailed;
    }
    if (!output_file_commit(file, &error)) {
        message(error);
        return kStatusFailed;
    }
    return 0;
}

std::string music_path(const capture_options& o) {
    return (std::filesystem::path(o.assets) / "marzipan.wav").string();
}

// What the music file means for this run: the length of one loop, and the sound of a video.
// Prints one line when the run has to do without it.
uint32_t plan_music(const capture_options& o, music_file* music) {
    const bool wants_length = o.frames == 0;
    const bool wants_sound = o.mode == capture_mode::video && o.audio;
    if (!wants_length && !wants_sound) return o.frames;
    const std::string path = music_path(o);
    *music = music_inspect(path);
    const bool has_length =
        music->status == music_status::ok || music->status == music_status::unsupported;
    const uint64_t loop = has_length ? music->info.data_bytes / music->info.block_align : 0;
    const bool no_length = wants_length && !has_length;
    const bool no_sound = wants_sound && music->status != music_status::ok;
    if (no_length || no_sound) {
        std::string line = path + ": ";
        line += music->status == music_status::missing ? "missing" : music->reason;
        line += "; recording";
        if (no_length) line += ' ' + std::to_string(kCaptureDefaultSeconds) + " seconds";
        if (no_sound) line += " without sound";
        message(line);
    }
    return wants_length ? capture_loop_frames(o.fps, loop, music->info.sample_rate) : o.frames;
}
}  // namespace

int main(int argc, char* argv[]) {
    capture_options o;
    std::string error;
    if (!parse_capture_options(argc, argv, &o, &error)) return cli_usage_error(kProgram, error);
    if (o.help) {
        std::fputs(kCaptureUsage, stdout);
        return 0;
    }
    std::error_code ec;
    if (o.assets_given && !std::filesystem::is_directory(o.assets, ec))
        return cli_usage_error(kProgram, "option --assets: no directory '" + o.assets + "'");
    if (o.mode == capture_mode::pipe && isatty(STDOUT_FILENO))
        return cli_usage_error(kProgram, "option --pipe: standard output is a terminal");

    stop_signals_install();
    output_file file;
    if (o.mode == capture_mode::files && !prepare_out_dir(o.out_dir, &error)) {
        message(error);
        return kStatusFailed;
    }
    if (o.mode == capture_mode::video && !output_file_create(o.video, &file, &error)) {
        message(error);
        return kStatusFailed;
    }
    // With --pipe the frames own standard output: whatever else would go there goes to
    // standard error.
    int frames_fd = STDOUT_FILENO;
    if (o.mode == capture_mode::pipe) {
        frames_fd = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }

    music_file music;
    const uint32_t frames = plan_music(o, &music);
    const bool loaded = capture_load_assets(o.assets, &error);
    demo_set_threads(static_cast<int>(o.threads));
    std::fflush(stdout);  // the loaders' lines come before any progress on a shared terminal
    if (!loaded) {
        output_file_discard(&file);
        message(error);
        return kStatusFailed;
    }
    for (const std::string& line : capture_asset_problems(o.assets)) message(line);

    switch (o.mode) {
        case capture_mode::files:
            return record_files(o, frames);
        case capture_mode::pipe:
            return record_pipe(o, frames, frames_fd);
        case capture_mode::video:
            break;
    }
    music_reader reader;
    const bool sound = music.status == music_status::ok && o.audio;
    if (sound && !music_open(music_path(o), music.info, &reader))
        message(music_path(o) + ": cannot be opened; recording without sound");
    const int status = record_video(o, frames, &file, reader.file ? &reader : nullptr);
    music_close(&reader);
    return status;
}
