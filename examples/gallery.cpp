// The engine gallery: every feature the demo leaves idle, live in a window or, with --png,
// rendered headless into a picture.
//
//   gallery [--assets DIR]                           window; Escape or close quits
//   gallery [--assets DIR] --png OUT.png [--ticks T] the frame at clock time T ms (default 2500)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "example_app.h"
#include "gallery_scene.h"
#include <marzipan/gfx.h>

int main(int argc, char** argv) {
    const char* assets = GALLERY_ASSET_DIR;
    const char* png = nullptr;
    uint32_t ticks = 2500;
    for (int i = 1; i < argc; i++) {
        const bool has_value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--assets") && has_value)
            assets = argv[++i];
        else if (!std::strcmp(argv[i], "--png") && has_value)
            png = argv[++i];
        else if (!std::strcmp(argv[i], "--ticks") && has_value)
            ticks = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else {
            std::printf("usage: gallery [--assets DIR] [--png OUT.png [--ticks MS]]\n");
            return 2;
        }
    }
    gallery_init(assets);
    return png ? example_headless("gallery", png, ticks, gallery_frame)
               : example_window("Marzipan engine gallery", gallery_frame);
}
