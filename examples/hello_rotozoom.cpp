// hello_rotozoom: a full-screen rotozoomer, one call per frame: a small tile turned, zoomed
// and repeated over the whole frame by gfx_drawimage_rotated with wrap.
#include <cmath>

#include <marzipan/app.h>
#include <marzipan/gfx.h>

namespace {

constexpr int kTile = 32;
uint8_t tile_texels[kTile * kTile * 4];
gfx_image tile;

// A checkerboard of the night colour and a warm diagonal gradient, with a ring in each square.
bool init(void*) {
    for (int y = 0; y < kTile; y++)
        for (int x = 0; x < kTile; x++) {
            uint8_t* p = &tile_texels[(y * kTile + x) * 4];
            const bool dark = (x < kTile / 2) == (y < kTile / 2);
            const int cx = x % 16 - 8, cy = y % 16 - 8, d = cx * cx + cy * cy;
            const bool ring = d >= 20 && d < 40;
            if (dark && !ring) {
                p[0] = 0x1B, p[1] = 0x10, p[2] = 0x30;
            } else if (ring) {
                p[0] = 0xF6, p[1] = 0xE3, p[2] = 0xC1;
            } else {
                p[0] = uint8_t(200 + (x + y) / 2), p[1] = uint8_t(80 + 3 * y), p[2] = 120;
            }
            p[3] = 255;
        }
    tile = {tile_texels, kTile, kTile};
    return true;
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const double t = f->ticks / 1000.0;
    const double angle = 0.4 * t, zoom = 3.0 + 1.5 * std::sin(t * 0.9);
    // The centre wanders, so the picture drifts as well as turning.
    const double cx = 320 + 80 * std::sin(t * 0.5), cy = 180 + 50 * std::cos(t * 0.7);
    gfx_drawimage_rotated(frame, &tile, cx, cy, angle, zoom, true);

    // A caption on a translucent band.
    gfx_fillrect_alpha(frame, 0, 330, GFX_WIDTH, 20, gfx_rgba(0x1B, 0x10, 0x30, 200));
    gfx_text(frame, nullptr, 12, 336, "gfx_drawimage_rotated(..., wrap = true): one call",
             gfx_rgb(0xFF, 0xB3, 0x47));
}

void quit(void*) {}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_rotozoom";
    app.about = "A full-screen rotozoomer in one call.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.windowed_scale = 2;
    app.png_ms = 1500;
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
