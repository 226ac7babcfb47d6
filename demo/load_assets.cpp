// Start-up loading from the asset files: the scene loaders and the scroller's font sheet.
#include <string>

#include "frame.h"
#include "scenes.h"
#include "scroller.h"
#include "scroller_strip.h"
#include <marzipan/gfx.h>

// The font sheet is decoded as one grey byte per pixel, within the engine's picture limits
// like every other picture the demo loads.
void scroller_init() {
    font =
        gfx_load_samples(demo_asset_path("coolepicfont.png").c_str(), 1, &font_width, &font_height);
    scroller_build_strip(message);
}

void demo_load_scenes() {
    cake_init();
    shark_init();
    mcake_init();
    crt_init();
    crtscr_init();
    crtscr2_init();
}

void demo_load_assets() {
    demo_load_scenes();
    scroller_init();
}

namespace {
std::string asset_dir = "assets";
}  // namespace

void demo_set_asset_dir(const char* dir) {
    asset_dir = dir && *dir ? dir : "assets";
}

std::string demo_asset_path(const char* name) {
    return asset_dir + "/" + name;
}
