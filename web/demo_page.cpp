// The demo as an app on the page: its frame function at the clock's steps, its models, pictures
// and font from the asset pack that the native build bakes (the page has no model importer).
#include <cstdio>
#include <cstdlib>

#include "demo_pack.h"
#include "frame.h"
#include "scenes.h"
#include <marzipan/app.h>
#include <marzipan/app_web.h>

namespace {
constexpr const char* kPack = "marzipan.pack";

// Reads the pack that the page put beside the program. A pack that is missing or fails its
// checks leaves the demo without models, pictures and font, with one line in the console.
bool load_pack(void*) {
    gfx3d_track_zbuffer(zbuffer);  // only the engine writes the scenes' depth buffer
    std::FILE* file = std::fopen(kPack, "rb");
    if (!file) {
        const char* why = app_web_asset_error(kPack);
        std::printf("%s: %s; drawing without models, pictures and font\n", kPack,
                    why ? why : "missing");
        return true;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    const bool read =
        data && size >= 0 &&
        std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    if (read) {
        demo_load_pack(data, static_cast<size_t>(size), kPack);
    } else {
        std::printf("%s: out of memory; drawing without models, pictures and font\n", kPack);
    }
    std::free(data);
    return true;
}

void draw(uint32_t* frame, const app_frame* f, void* user) {
    const demo_frame_info info = demo_seek(static_cast<demo_clock*>(user), f->step);
    demo_draw(frame, info, f->ticks, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
    static demo_clock clock;
    app_config config = {};
    config.title = "Voyage Into The Marzipan Lantern Continuum";
    config.draw = draw;
    config.user = &clock;
    config.music = "marzipan.wav";
    config.init = load_pack;
    return app_run(argc, argv, &config);
}
