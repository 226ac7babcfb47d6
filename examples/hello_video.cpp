// hello_video: an MPEG-1 clip (made at build time) played against the clock into a 192 x 192
// canvas, which is then put on the screen; the clip starts again every four seconds.
#include <string>

#include <marzipan/app.h>
#include <marzipan/gfx.h>
#include <marzipan/video.h>

namespace {

constexpr uint32_t kClipMs = 4000;  // the clip's length

std::string clip;  // the clip beside the program, made by the build
video_player player;
uint32_t canvas[GFX_CANVAS_SIZE * GFX_CANVAS_SIZE];
uint32_t started = 0;  // clock time of the clip's first picture

bool init(void*) {
    clip = std::string(app_assets_dir()) + "/hello_clip.mpg";
    video_open(clip.c_str(), &player);
    return player.plm != nullptr;  // the player has printed "Could not load video"
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const uint32_t ticks = f->ticks;
    if (ticks - started >= kClipMs) {  // closing and opening again plays it from the start
        video_close(&player);
        video_open(clip.c_str(), &player);
        started = ticks;
    }
    // Converts the picture due at `ticks`, if any; the canvas keeps the last one otherwise.
    video_frame(&player, reinterpret_cast<uint8_t*>(canvas), ticks);

    gfx_cls(frame, 0x1B1030FF);
    gfx_draw_canvas(frame, canvas, 224, 70);
    gfx_rect(frame, 223, 69, GFX_CANVAS_SIZE + 2, GFX_CANVAS_SIZE + 2, 0x6B4E8AFF);
    const int played = int(GFX_CANVAS_SIZE * (ticks - started) / kClipMs);  // a progress bar
    gfx_fillrect(frame, 224, 272, played, 6, 0xFFB347FF);
    gfx_rect(frame, 223, 271, GFX_CANVAS_SIZE + 2, 8, 0x6B4E8AFF);
}

void quit(void*) {
    video_close(&player);
}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_video";
    app.about = "An MPEG-1 clip played against the clock.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.assets = "example_inputs";
    app.windowed_scale = 2;  // a 1280 x 720 window
    app.png_ms = 1500;       // --png draws the frame at 1.5 s unless --at says otherwise
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
