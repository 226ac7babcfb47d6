// The engine gallery: every feature the demo leaves idle, live in a window or, with --png,
// rendered headless into a picture.
#include <cstdio>
#include <filesystem>
#include <string>

#include "gallery_scene.h"
#include <marzipan/app.h>

namespace {

// A missing input leaves its panel empty; each one gets a line so that an empty panel is
// never a mystery.
void report_missing_inputs(const std::string& dir) {
    for (const char* name : {GALLERY_IMAGE_FILE, GALLERY_CLIP_FILE}) {
        const std::filesystem::path file = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            std::fprintf(stderr, "gallery: %s is missing; its panel stays empty\n", file.c_str());
    }
}

bool init(void*) {
    const char* dir = app_assets_dir();
    report_missing_inputs(dir);
    gallery_init(dir);
    return true;
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    gallery_frame(frame, f->ticks);
}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "Marzipan engine gallery";
    app.name = "gallery";
    app.about = "Every feature of the engine that the demo leaves idle, one panel each.";
    app.draw = draw;
    app.init = init;
    app.windowed_scale = 2;
    // The pictures and the clip, made by the build beside the program.
    app.assets = "example_inputs";
    app.png_ms = 2500;
    // --png replays the clock from 0 in 60 Hz steps (the clip plays on): a minute of clock time
    // is 3,750 frames, a few seconds of drawing.
    app.png_max_ms = 60000;
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
