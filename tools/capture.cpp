// capture: the demo's app run headless (no window, no audio device), recording its frames as
// PNG and raw frame files, as a video file with the music, or as raw frames on standard
// output. Its own messages go to standard error; standard output carries only what the demo
// itself prints while loading assets, or with --pipe only the frames.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app_session.h"
#include "capture_assets.h"
#include "capture_options.h"
#include "cli_args.h"
#include "demo_app.h"
#include "frame_files.h"
#include "output_file.h"
#include "progress_bar.h"
#include "recorder.h"

namespace {
constexpr const char* kProgram = "capture";
constexpr int kStatusFailed = 1;

app_config demo_config;
std::string assets;

void message(const std::string& text) {
    record_message(kProgram, text);
}

// The demo's loaders, then a line for each asset file the frames go without.
bool init(void* user) {
    if (demo_config.init && !demo_config.init(user)) return false;
    std::fflush(stdout);  // the loaders' lines come first on a shared terminal
    for (const std::string& line : capture_asset_problems(assets)) message(line);
    return true;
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

// Frame k (from 1): in step with --fps; otherwise one timeline step per frame, with the tick
// count of capture_tick.
app_moment frame_moment(const capture_options& o, uint32_t k) {
    if (o.fps) return app_moment_of_frame(o.start_tick, k - 1, o.fps);
    return {capture_tick(o, k), static_cast<uint64_t>(k) - 1};
}

int record_files(app_session* s, const capture_options& o) {
    if (!session_init(s)) return kStatusFailed;
    session_make_pool(s, false);
    progress_bar bar(o.frames);
    for (uint32_t k = 1; k <= o.frames; k++) {
        if (stop_signal_received()) return 128 + stop_signal_received();
        session_draw(s, frame_moment(o, k), k - 1);
        if (capture_writes_frame(o, k) && !write_frame(o, k, s->frame)) return kStatusFailed;
        bar.update(k);
        if (k == UINT32_MAX) break;  // k++ would wrap
    }
    return 0;
}

// The app's options for a recording with these capture options.
app_options recording_options(const capture_options& c) {
    app_options o;
    o.mode = c.mode == capture_mode::video ? app_mode::video : app_mode::pipe;
    o.fps = static_cast<int>(c.fps);
    o.frames = c.frames;
    o.from_ms = c.start_tick;
    o.threads = static_cast<int>(c.threads);
    o.video = c.video;
    o.lossless = c.lossless;
    o.audio = c.audio;
    o.scale = c.scale;
    o.assets = c.assets;
    return o;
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

    demo_config = demo_app_config();
    app_config config = demo_config;
    config.name = kProgram;
    config.init = init;
    assets = o.assets;
    session_set_assets_dir(o.assets);

    app_session s;
    int status;
    if (o.mode == capture_mode::files) {
        stop_signals_install();
        if (!prepare_out_dir(o.out_dir, &error)) {
            message(error);
            return kStatusFailed;
        }
        app_options files;
        files.threads = static_cast<int>(o.threads);
        session_open(&s, &config, files);
        status = record_files(&s, o);
    } else {
        session_open(&s, &config, recording_options(o));
        status = record_run(&s, session_music(&s), kProgram, false);
    }
    session_close(&s);
    return status;
}
